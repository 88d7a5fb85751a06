#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// What a cell of a saved .xlsx file holds and shows. Colours are "RRGGBB";
// an empty colour is the default (or no fill, or no border on that side).
struct XlsxCell {
    QString text; // the shared or inline text, or the number as stored
    bool isNumber = false;
    double number = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool outline = false;
    double size = 11;
    QString fontColor;
    QString fill;
    QString borderTop;
    QString borderBottom;
    QString borderLeft;
    QString borderRight;
    QString align; // "left", "center", "right" ...; empty: general
    bool wrap = false;
    QString numberFormat; // empty: General
};

struct XlsxColumn {
    double width = 0; // in characters, as the spreadsheet shows it; 0: not set
    QString align;
};

// Reads back the first sheet of an .xlsx file the way a spreadsheet program
// would show it, so tests check the real file rather than the writer's memory.
class XlsxReader {
public:
    explicit XlsxReader(const QString& path);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QStringList sheetNames() const { return m_sheetNames; }
    // "A1"; nullopt when the file has no such cell.
    std::optional<XlsxCell> cell(const QString& ref) const;
    // The cell's text; empty when the cell is missing.
    QString text(const QString& ref) const;
    // The texts of columns A.. of a row, up to the last cell with a value.
    QStringList rowTexts(int row) const;
    // The last row holding a value; 0 for an empty sheet.
    int lastRow() const;
    XlsxColumn column(int number) const;
    // Workbook names and what they refer to ("'Sheet'!$A$3").
    QMap<QString, QString> definedNames() const { return m_names; }

    QString orientation() const { return m_orientation; } // "portrait", "landscape" or ""
    bool fitToPage() const { return m_fitToPage; }
    int fitToWidth() const { return m_fitToWidth; }
    int fitToHeight() const { return m_fitToHeight; }
    bool rightToLeft() const { return m_rightToLeft; }

private:
    struct Font {
        bool bold = false, italic = false, underline = false, outline = false;
        double size = 11;
        QString color;
    };
    struct Border {
        QString top, bottom, left, right;
    };
    struct Xf {
        int font = 0, fill = 0, border = 0, numFmt = 0;
        QString align;
        bool wrap = false;
    };
    struct RawCell {
        QString text;
        bool isNumber = false;
        int style = 0;
        bool hasValue = false;
    };

    void readWorkbook(const QByteArray& xml);
    void readSharedStrings(const QByteArray& xml);
    void readStyles(const QByteArray& xml);
    void readSheet(const QByteArray& xml);
    XlsxCell styled(const RawCell& raw) const;

    QString m_error;
    QStringList m_sheetNames;
    QMap<QString, QString> m_names;
    QStringList m_strings;
    std::vector<Font> m_fonts;
    std::vector<QString> m_fills;
    std::vector<Border> m_borders;
    std::vector<Xf> m_xfs;
    std::map<int, QString> m_numFmts;
    std::map<std::pair<int, int>, RawCell> m_cells;
    std::map<int, XlsxColumn> m_columns;
    std::map<int, int> m_columnStyles;
    QString m_orientation;
    bool m_fitToPage = false;
    int m_fitToWidth = 1;
    int m_fitToHeight = 1;
    bool m_rightToLeft = false;
};
