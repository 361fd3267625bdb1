// Reader of the small content files of the models: lines of a keyword and numbers,
// '#' comments. Errors name the file and the line.
#pragma once

#include <string>
#include <vector>

namespace mg {

struct ContentLine {
    int line;
    std::string key;
    std::vector<std::string> words; // the words after the keyword
    double number(std::size_t i) const;
};

class ContentFile {
public:
    // Throws std::runtime_error when the file cannot be read.
    explicit ContentFile(const std::string& path);
    const std::vector<ContentLine>& lines() const { return lines_; }
    std::vector<const ContentLine*> all(const std::string& key) const;
    // The one line with this key; throws when there is none or more than one.
    const ContentLine& one(const std::string& key) const;
    // Throws a readable error about a line.
    [[noreturn]] void fail(const ContentLine& l, const std::string& what) const;
    const std::string& path() const { return path_; }
    // Checks that a line has at least n words.
    void need(const ContentLine& l, std::size_t n) const;

private:
    std::string path_;
    std::vector<ContentLine> lines_;
};

// A stated bound of a surface: "bound <x|y|z> <min|max> <value>".
struct AxisBound {
    int axis;  // 0 x, 1 y, 2 z
    bool max;
    double value;
};
// Every bound line of the file, in order.
std::vector<AxisBound> readAxisBounds(const ContentFile& f);

} // namespace mg
