// Stands for the user's mail client in the tests: appends what it is given
// (xdg-email hands it one mailto address) as one line to the file that
// TALLYBOOK_MAIL_RECORD names, and ends with the status TALLYBOOK_MAIL_EXIT
// gives (0 without it).
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* record = std::getenv("TALLYBOOK_MAIL_RECORD")) {
        if (std::FILE* f = std::fopen(record, "a")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s%s", i > 1 ? "\t" : "", argv[i]);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
    const char* status = std::getenv("TALLYBOOK_MAIL_EXIT");
    return status ? std::atoi(status) : 0;
}
