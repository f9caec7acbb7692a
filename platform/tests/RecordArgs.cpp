// A program that stands in for a browser or a mail client in the tests: it writes the arguments it
// was started with after the first, each ended by a NUL, into the file that its first argument
// names. The file appears whole, by renaming, so that a test polling for it never reads half of it.

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string out = argv[1];
    const std::string partial = out + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return 1;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (std::fwrite(arg.c_str(), 1, arg.size() + 1, file) != arg.size() + 1) {
            (void)std::fclose(file);
            return 1;
        }
    }
    if (std::fclose(file) != 0)
        return 1;
    return std::rename(partial.c_str(), out.c_str()) == 0 ? 0 : 1;
}
