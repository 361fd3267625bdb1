// The program: WinMain lives in the show library; the platform's entry calls it.
