#pragma once

#include <QString>

#include <functional>

// Prints a document file: the kinds the print spooler reads go to `lp`;
// word-processor, spreadsheet and presentation files are first turned into
// PDF by a headless LibreOffice. Programs run through the shell launcher.
// It shows nothing and blocks while the programs run: it runs on a thread
// beside the window (see PrintJob).
class DocumentPrinter {
public:
    enum class Route {
        Spooler, // lp prints it as it is
        Office,  // LibreOffice turns it into PDF, then lp prints that
        None     // neither can print it
    };

    // What came of a print: the words for the user, why it failed or that
    // the print service took it; none when it was stopped as asked.
    struct Outcome {
        bool printed = false;
        bool stopped = false;
        QString message;
    };

    // How a file would be printed, by its content's type.
    static Route RouteOf(const QString& path);

    // stopAsked is asked while a program runs: once it holds, the program is
    // stopped and nothing of the print is left behind.
    static Outcome Print(const QString& path, const std::function<bool()>& stopAsked = {});

    // The longest waits for the two programs.
    static constexpr int kConvertLimitMs = 120000;
    static constexpr int kSpoolLimitMs = 30000;

private:
    static Outcome spool(const QString& pdfOrPrintable, const QString& shownName,
                         const std::function<bool()>& stopAsked);
    static Outcome convertAndSpool(const QString& path, const std::function<bool()>& stopAsked);
};
