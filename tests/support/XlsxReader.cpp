/*
 * Reads an .xlsx workbook back into memory so that tests can ask what its first sheet shows. The
 * constructor does the whole job: it unpacks the zip into a map of entries, then streams the
 * workbook, shared strings, styles and sheet parts into the member tables. The sheet must come
 * last, because its cells look up shared strings and its columns look up styles that were read
 * earlier. Cells keep just a style index, which styled() turns into fonts, fills and borders when
 * a test asks for a cell. Any failure leaves a text in m_error, so callers check ok() before
 * trusting the other answers.
 */
#include "XlsxReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cmath>
#include <memory>

namespace {

// Lets unique_ptr close the zip handle on each of the early returns below; unique_ptr does not
// call it for a null handle.
struct UnzipCloser {
    void operator()(void* z) const { unzClose(z); }
};

// Every entry of the zip file by name.
std::map<QString, QByteArray> unzipAll(const QString& path, QString* error) {
    // On failure the entries read so far are still returned, so the caller must look at the error
    // text and not at whether the map is empty.
    std::map<QString, QByteArray> entries;
    std::unique_ptr<void, UnzipCloser> zip(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip) {
        *error = QStringLiteral("not a zip file: ") + path;
        return entries;
    }
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get())) {
        char name[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(zip.get()) != UNZ_OK) {
            *error = QStringLiteral("unreadable zip entry");
            return entries;
        }
        // The size comes from the zip directory and the bytes are left uninitialised, because the
        // read below must fill them completely or the entry is rejected.
        QByteArray data(static_cast<qsizetype>(info.uncompressed_size), Qt::Uninitialized);
        // The call returns the number of bytes read or a negative code, so the one comparison with
        // the size catches both a short read and a failed one. An empty entry gives 0 for 0 and
        // passes.
        const int read =
            unzReadCurrentFile(zip.get(), data.data(), static_cast<unsigned>(data.size()));
        // Closing is where minizip reports a checksum mismatch once the entry has been read to its
        // end, so its result counts as much as the read's.
        const int closed = unzCloseCurrentFile(zip.get());
        if (read != data.size() || closed != UNZ_OK) {
            *error = QStringLiteral("damaged zip entry ") + QString::fromUtf8(name);
            return entries;
        }
        entries[QString::fromUtf8(name)] = data;
    }
    return entries;
}

// A flag element without a val attribute means on: <b/> and <b val="1"/> give true, <b val="0"/>
// and <b val="false"/> give false.
bool flagOn(const QXmlStreamReader& x) {
    const auto val = x.attributes().value(QStringLiteral("val"));
    return val.isEmpty() || (val != QStringLiteral("0") && val != QStringLiteral("false"));
}

// Drops the alpha pair of an eight-digit colour, so "FFC00000" becomes "C00000"; six digits stay
// as they are. A colour given in another way than rgb, such as by theme, comes out empty.
QString rgbOf(const QXmlStreamReader& x) {
    const QString argb = x.attributes().value(QStringLiteral("rgb")).toString().toUpper();
    return argb.size() == 8 ? argb.mid(2) : argb;
}

// A missing attribute and one that is not a whole number both give the fallback.
int intAttr(const QXmlStreamReader& x, const char* name, int fallback = 0) {
    const auto v = x.attributes().value(QLatin1String(name));
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

// "C5" as (row, column).
std::pair<int, int> position(const QString& ref) {
    // Letters count in base 26 with A as 1, not 0. For "AB12", A gives 1, then B gives 1 * 26 + 2
    // = 28, and the rest is the row, so the result is (12, 28).
    int column = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {ref.mid(i).toInt(), column};
}

// The file keeps a column's width with the cell padding of the default font
// (7-pixel digits, 5 pixels of padding); the program shows it without.
double shownWidth(double stored) {
    // A stored width of 10.7109375 is about 74.98 pixels; less 5 and divided by 7 that is 9.9967,
    // which rounds to 10. Zero or less stays 0, the value XlsxColumn uses for "not set".
    if (stored <= 0)
        return 0;
    return std::round((stored * 7 - 5) / 7 * 100) / 100;
}

// Number formats built into every workbook that the tests meet.
QString builtInFormat(int id) {
    // Id 0 is General and maps to the empty string; another id becomes a marker such as
    // "builtin:14". styled() asks this only when the file itself defines no format for the id.
    return id == 0 ? QString() : QStringLiteral("builtin:%1").arg(id);
}

} // namespace

XlsxReader::XlsxReader(const QString& path) {
    auto entries = unzipAll(path, &m_error);
    if (!m_error.isEmpty())
        return;
    // The shared strings are left out of this list because a workbook without shared text may lack
    // that part; the lookup below then yields an empty array, which readSharedStrings accepts.
    for (const char* needed : {"xl/workbook.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml"}) {
        if (!entries.count(QString::fromLatin1(needed))) {
            m_error = QStringLiteral("missing part ") + QString::fromLatin1(needed);
            return;
        }
    }
    readWorkbook(entries[QStringLiteral("xl/workbook.xml")]);
    readSharedStrings(entries[QStringLiteral("xl/sharedStrings.xml")]);
    readStyles(entries[QStringLiteral("xl/styles.xml")]);
    readSheet(entries[QStringLiteral("xl/worksheets/sheet1.xml")]);
}

void XlsxReader::readWorkbook(const QByteArray& xml) {
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QStringLiteral("sheet")) {
            m_sheetNames << x.attributes().value(QStringLiteral("name")).toString();
        } else if (x.name() == QStringLiteral("definedName")) {
            // The name must be taken before readElementText, which moves the reader on to the end
            // tag, where the attributes are gone.
            const QString name = x.attributes().value(QStringLiteral("name")).toString();
            m_names[name] = x.readElementText();
        }
    }
    if (x.hasError())
        m_error = QStringLiteral("workbook.xml: ") + x.errorString();
}

// Adds one string for each si element, even an empty one, because cells refer to them by position.
// Formatted text is split into several t elements, which are joined here: "Net " and "pay" become
// "Net pay".
void XlsxReader::readSharedStrings(const QByteArray& xml) {
    if (xml.isEmpty())
        return;
    QXmlStreamReader x(xml);
    QString current;
    bool inItem = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QStringLiteral("si")) {
            inItem = true;
            current.clear();
        } else if (x.isStartElement() && x.name() == QStringLiteral("t") && inItem) {
            current += x.readElementText();
        } else if (x.isEndElement() && x.name() == QStringLiteral("si")) {
            m_strings << current;
            inItem = false;
        }
    }
    if (x.hasError())
        m_error = QStringLiteral("sharedStrings.xml: ") + x.errorString();
}

// Fonts, fills, borders and cell formats are referred to by their position in the file, so each
// element adds an entry even when it says nothing. The variable named in remembers the enclosing
// section, since an element such as color means one thing inside a font and another inside a
// border.
void XlsxReader::readStyles(const QByteArray& xml) {
    QXmlStreamReader x(xml);
    enum class In { None, Font, Fill, Border, CellXfs } in = In::None;
    QString borderSide;
    while (!x.atEnd()) {
        x.readNext();
        const auto name = x.name();
        if (x.isStartElement()) {
            if (name == QStringLiteral("numFmt")) {
                m_numFmts[intAttr(x, "numFmtId")] =
                    x.attributes().value(QStringLiteral("formatCode")).toString();
            } else if (name == QStringLiteral("font")) {
                in = In::Font;
                m_fonts.emplace_back();
            } else if (name == QStringLiteral("fill")) {
                in = In::Fill;
                m_fills.emplace_back();
            } else if (name == QStringLiteral("border")) {
                in = In::Border;
                m_borders.emplace_back();
            } else if (name == QStringLiteral("cellXfs")) {
                in = In::CellXfs;
            } else if (in == In::Font) {
                Font& f = m_fonts.back();
                if (name == QStringLiteral("b"))
                    f.bold = flagOn(x);
                else if (name == QStringLiteral("i"))
                    f.italic = flagOn(x);
                else if (name == QStringLiteral("u"))
                    f.underline =
                        x.attributes().value(QStringLiteral("val")) != QStringLiteral("none");
                else if (name == QStringLiteral("outline"))
                    f.outline = flagOn(x);
                else if (name == QStringLiteral("sz"))
                    f.size = x.attributes().value(QStringLiteral("val")).toDouble();
                else if (name == QStringLiteral("color"))
                    f.color = rgbOf(x);
            } else if (in == In::Fill && name == QStringLiteral("fgColor")) {
                m_fills.back() = rgbOf(x);
            } else if (in == In::Border) {
                if (name == QStringLiteral("left") || name == QStringLiteral("right") ||
                    name == QStringLiteral("top") || name == QStringLiteral("bottom")) {
                    // A side element without a style draws no line, so its name is not remembered
                    // and a colour inside it is ignored. The name is copied to a string because
                    // the reader's view does not outlast the next read.
                    borderSide = x.attributes().hasAttribute(QStringLiteral("style"))
                                     ? name.toString()
                                     : QString();
                } else if (name == QStringLiteral("color") && !borderSide.isEmpty()) {
                    Border& b = m_borders.back();
                    // A drawn side whose colour is not given as rgb is recorded as black, since an
                    // empty string would read as no border.
                    const QString c = rgbOf(x).isEmpty() ? QStringLiteral("000000") : rgbOf(x);
                    (borderSide == QStringLiteral("left")    ? b.left
                     : borderSide == QStringLiteral("right") ? b.right
                     : borderSide == QStringLiteral("top")   ? b.top
                                                             : b.bottom) = c;
                }
            } else if (in == In::CellXfs) {
                // The xf elements under cellStyleXfs pass by unread, because cells index the
                // cellXfs list alone and counting the others would shift each index.
                if (name == QStringLiteral("xf")) {
                    Xf xf;
                    xf.font = intAttr(x, "fontId");
                    xf.fill = intAttr(x, "fillId");
                    xf.border = intAttr(x, "borderId");
                    xf.numFmt = intAttr(x, "numFmtId");
                    m_xfs.push_back(xf);
                } else if (name == QStringLiteral("alignment") && !m_xfs.empty()) {
                    // The alignment element is a child of the xf just pushed, hence back().
                    m_xfs.back().align =
                        x.attributes().value(QStringLiteral("horizontal")).toString();
                    m_xfs.back().wrap =
                        x.attributes().value(QStringLiteral("wrapText")) == QStringLiteral("1");
                }
            }
        } else if (x.isEndElement()) {
            // Leaving a section stops stray children from changing its last entry, and leaving a
            // side keeps the colour of a diagonal from being taken for that side's.
            if (name == QStringLiteral("font") || name == QStringLiteral("fill") ||
                name == QStringLiteral("border") || name == QStringLiteral("cellXfs"))
                in = In::None;
            else if (in == In::Border &&
                     (name == QStringLiteral("left") || name == QStringLiteral("right") ||
                      name == QStringLiteral("top") || name == QStringLiteral("bottom")))
                borderSide.clear();
        }
    }
    if (x.hasError())
        m_error = QStringLiteral("styles.xml: ") + x.errorString();
}

void XlsxReader::readSheet(const QByteArray& xml) {
    QXmlStreamReader x(xml);
    // The position and type belong to the c element but are needed at its v or is child, which
    // arrives in a later round of the loop.
    std::pair<int, int> at;
    QString type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto name = x.name();
        if (name == QStringLiteral("pageSetUpPr")) {
            m_fitToPage = x.attributes().value(QStringLiteral("fitToPage")) == QStringLiteral("1");
        } else if (name == QStringLiteral("sheetView")) {
            m_rightToLeft =
                x.attributes().value(QStringLiteral("rightToLeft")) == QStringLiteral("1");
        } else if (name == QStringLiteral("col")) {
            // One col element covers a range: min 2 and max 4 give columns 2, 3 and 4 the same
            // width and style.
            const int min = intAttr(x, "min");
            const int max = intAttr(x, "max");
            for (int c = min; c <= max; ++c) {
                XlsxColumn& col = m_columns[c];
                if (x.attributes().value(QStringLiteral("customWidth")) == QStringLiteral("1"))
                    col.width =
                        shownWidth(x.attributes().value(QStringLiteral("width")).toDouble());
                m_columnStyles[c] = intAttr(x, "style");
            }
        } else if (name == QStringLiteral("c")) {
            at = position(x.attributes().value(QStringLiteral("r")).toString());
            type = x.attributes().value(QStringLiteral("t")).toString();
            // The cell is entered even when no value follows. A blank cell that is merely
            // formatted is therefore found by cell(), while hasValue keeps it out of rowTexts()
            // and lastRow().
            RawCell& c = m_cells[at];
            c.style = intAttr(x, "s");
        } else if (name == QStringLiteral("v")) {
            RawCell& c = m_cells[at];
            const QString v = x.readElementText();
            c.hasValue = true;
            if (type == QStringLiteral("s")) {
                // For type "s" the value is an index into the shared strings; one outside the list
                // gives empty text.
                const int i = v.toInt();
                c.text = i >= 0 && i < m_strings.size() ? m_strings[i] : QString();
            } else {
                c.text = v;
                // A missing type means a number, like "n". Other types, such as "str" or "b", keep
                // the raw text and are not numbers.
                c.isNumber = type.isEmpty() || type == QStringLiteral("n");
            }
        } else if (name == QStringLiteral("is")) {
            RawCell& c = m_cells[at];
            c.hasValue = true;
            // Skipping the other children whole keeps the reader at this level, so the loop ends
            // at the end of the is element.
            while (x.readNextStartElement()) {
                if (x.name() == QStringLiteral("t"))
                    c.text += x.readElementText();
                else
                    x.skipCurrentElement();
            }
        } else if (name == QStringLiteral("pageSetup")) {
            m_orientation = x.attributes().value(QStringLiteral("orientation")).toString();
            // A missing attribute counts as one page, the format's default, while an explicit 0 is
            // kept.
            m_fitToWidth = intAttr(x, "fitToWidth", 1);
            m_fitToHeight = intAttr(x, "fitToHeight", 1);
        }
    }
    if (x.hasError())
        m_error = QStringLiteral("sheet1.xml: ") + x.errorString();
    // Both maps were filled by the same loop above, so the lookup finds an entry for each column.
    // Style 0 is the default format and leaves the alignment empty.
    for (auto& [number, col] : m_columns) {
        const int s = m_columnStyles[number];
        if (s > 0 && s < static_cast<int>(m_xfs.size()))
            col.align = m_xfs[s].align;
    }
}

// Follows the chain from style index to xf and from there to font, fill and border. Each index is
// checked against its table, and one out of range leaves that part of the cell at its defaults.
XlsxCell XlsxReader::styled(const RawCell& raw) const {
    XlsxCell c;
    c.text = raw.text;
    c.isNumber = raw.isNumber;
    c.number = raw.isNumber ? raw.text.toDouble() : 0;
    if (raw.style < 0 || raw.style >= static_cast<int>(m_xfs.size()))
        return c;
    const Xf& xf = m_xfs[raw.style];
    if (xf.font >= 0 && xf.font < static_cast<int>(m_fonts.size())) {
        const Font& f = m_fonts[xf.font];
        c.bold = f.bold;
        c.italic = f.italic;
        c.underline = f.underline;
        c.outline = f.outline;
        c.size = f.size;
        c.fontColor = f.color;
    }
    if (xf.fill >= 0 && xf.fill < static_cast<int>(m_fills.size()))
        c.fill = m_fills[xf.fill];
    if (xf.border >= 0 && xf.border < static_cast<int>(m_borders.size())) {
        const Border& b = m_borders[xf.border];
        c.borderTop = b.top;
        c.borderBottom = b.bottom;
        c.borderLeft = b.left;
        c.borderRight = b.right;
    }
    c.align = xf.align;
    c.wrap = xf.wrap;
    auto fmt = m_numFmts.find(xf.numFmt);
    c.numberFormat = fmt != m_numFmts.end() ? fmt->second : builtInFormat(xf.numFmt);
    return c;
}

// A cell that has a format but no value is still returned, with empty text; compare text(), which
// cannot tell it from a missing one.
std::optional<XlsxCell> XlsxReader::cell(const QString& ref) const {
    auto it = m_cells.find(position(ref.toUpper()));
    if (it == m_cells.end())
        return std::nullopt;
    return styled(it->second);
}

QString XlsxReader::text(const QString& ref) const {
    auto it = m_cells.find(position(ref.toUpper()));
    return it == m_cells.end() ? QString() : it->second.text;
}

QStringList XlsxReader::rowTexts(int row) const {
    QStringList texts;
    // Only the row's own cells: long sheets are read row by row.
    for (auto it = m_cells.lower_bound({row, 0}); it != m_cells.end() && it->first.first == row;
         ++it) {
        const auto& [key, c] = *it;
        if (!c.hasValue)
            continue;
        // Fills the gaps so that list position matches column: with values in A and C, reaching C
        // (column 3) first pads the list to two entries, giving "a", "", "c".
        while (texts.size() < key.second - 1)
            texts << QString();
        texts << c.text;
    }
    return texts;
}

// Looks through the whole map because its last key may belong to a blank formatted cell, which
// does not count.
int XlsxReader::lastRow() const {
    int last = 0;
    for (const auto& [key, c] : m_cells) {
        if (c.hasValue)
            last = std::max(last, key.first);
    }
    return last;
}

XlsxColumn XlsxReader::column(int number) const {
    auto it = m_columns.find(number);
    return it == m_columns.end() ? XlsxColumn{} : it->second;
}
