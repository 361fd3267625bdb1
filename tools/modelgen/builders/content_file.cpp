/*
 * Splits a file into keyword lines once, at construction, and keeps each line's 1-based number.
 * all, one, need and fail then query and check those lines, and fail's errors carry the file path
 * and the line, so callers can report bad data without tracking positions themselves.
 */
#include "content_file.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mg {

double ContentLine::number(std::size_t i) const
{
    if (i >= words.size())
        throw std::runtime_error("line " + std::to_string(line) + ": missing value " + std::to_string(i + 1));
    char* end = nullptr;
    const double v = std::strtod(words[i].c_str(), &end);
    // Rejects empty text, trailing characters such as "1.5x", and the infinities or NaN that
    // strtod accepts as "inf" or "nan".
    if (end == words[i].c_str() || *end != '\0' || !std::isfinite(v))
        throw std::runtime_error("line " + std::to_string(line) + ": \"" + words[i] + "\" is not a number");
    return v;
}

ContentFile::ContentFile(const std::string& path) : path_(path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
        // Counts every physical line, including blank and comment-only ones, so the stored number
        // matches the line in the file as written.
        ++n;
        // Everything from the first '#' on is dropped, so no value can contain a '#'.
        const auto hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream words(text);
        ContentLine l{n, {}, {}};
        // A line left empty after the comment is cut is skipped, though it was still counted.
        if (!(words >> l.key))
            continue;
        for (std::string w; words >> w;)
            l.words.push_back(w);
        lines_.push_back(std::move(l));
    }
}

std::vector<const ContentLine*> ContentFile::all(const std::string& key) const
{
    std::vector<const ContentLine*> out;
    for (const ContentLine& l : lines_)
        if (l.key == key)
            out.push_back(&l);
    return out;
}

const ContentLine& ContentFile::one(const std::string& key) const
{
    const auto found = all(key);
    // Both zero matches and duplicates throw, so a repeated key is an error rather than the last
    // one winning.
    if (found.size() != 1)
        throw std::runtime_error(path_ + ": expected one \"" + key + "\" line, found " + std::to_string(found.size()));
    return *found[0];
}

void ContentFile::fail(const ContentLine& l, const std::string& what) const
{
    throw std::runtime_error(path_ + ":" + std::to_string(l.line) + ": " + what);
}

void ContentFile::need(const ContentLine& l, std::size_t n) const
{
    if (l.words.size() < n)
        fail(l, "\"" + l.key + "\" needs " + std::to_string(n) + " values");
}

std::vector<AxisBound> readAxisBounds(const ContentFile& f)
{
    std::vector<AxisBound> bounds;
    for (const ContentLine* l : f.all("bound")) {
        f.need(*l, 3);
        const std::string& a = l->words[0];
        const int axis = a == "x" ? 0 : a == "y" ? 1 : a == "z" ? 2 : -1;
        if (axis < 0 || (l->words[1] != "min" && l->words[1] != "max"))
            f.fail(*l, "expected an axis x, y or z and min or max");
        bounds.push_back({axis, l->words[1] == "max", l->number(2)});
    }
    return bounds;
}

} // namespace mg
