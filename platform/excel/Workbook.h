#pragma once

#include "CellRef.h"
#include "Worksheet.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace excel {

// Told the number of rows written so far while a workbook is saved; answers
// false to give the save up.
using SaveProgress = std::function<bool(int rows)>;
// Told once every row is in, before the file is compressed: that last step
// cannot be stopped half-way.
using SaveFinishing = std::function<void()>;

// A workbook kept in memory and written to an .xlsx file on demand.
class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // The new sheet is named "Sheet" and its number, and becomes the active one.
    Worksheet& addSheet();
    Worksheet& activeSheet();
    const std::vector<std::unique_ptr<Worksheet>>& sheets() const { return m_sheets; }

    // Names one cell for the whole workbook; naming it again moves the name.
    // Throws 1004 for a text that cannot be a name.
    void defineName(const QString& name, const Worksheet& sheet, CellRef cell);

    // Writes the workbook to path in one piece: a partly written file never
    // appears there. Throws AppError when the file cannot be written. False
    // when progress gave the save up, even during the last step (it is asked
    // once more after it): path is then left as it was.
    bool save(const QString& path, const SaveProgress& progress = {},
              const SaveFinishing& finishing = {}) const;

private:
    struct Name {
        QString name;
        const Worksheet* sheet;
        CellRef cell;
    };
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    Worksheet* m_active = nullptr;
    std::vector<Name> m_names;
};

} // namespace excel
