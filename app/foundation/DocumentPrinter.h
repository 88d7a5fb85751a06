#pragma once

#include <QString>

// Prints a document file: the kinds the print spooler reads go to `lp`;
// word-processor, spreadsheet and presentation files are first turned into
// PDF by a headless LibreOffice. Whatever keeps a document from printing is
// told to the user in one box. Programs run through the shell launcher.
class DocumentPrinter {
public:
    enum class Route {
        Spooler, // lp prints it as it is
        Office,  // LibreOffice turns it into PDF, then lp prints that
        None     // neither can print it
    };

    // How a file would be printed, by its content's type.
    static Route RouteOf(const QString& path);

    // True when the print service took the document.
    bool Print(const QString& path);

    // The longest waits for the two programs.
    static constexpr int kConvertLimitMs = 120000;
    static constexpr int kSpoolLimitMs = 30000;

private:
    bool spool(const QString& pdfOrPrintable, const QString& shownName);
    bool convertAndSpool(const QString& path);
};
