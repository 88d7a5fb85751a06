/*
 * Shows the rows of a table described by metadata in a list view, and fills combos from the value
 * list of its key field. Init reads the fields and then the key; ConfigureListView adds the
 * headers and loads the value lists of Combo fields; LoadToListView relies on both when it opens
 * the rows, binds the columns and passes a one-row step to SlicedListFill. That step goes on after
 * LoadToListView has returned, so it shares ownership of the row source. Setup errors are shown
 * directly, later ones by the handler given to Start.
 */
#include "clsDataObjectList.h"

#include "BasisLog.h"
#include "BasisMetadata.h"
#include "DataObjectStore.h"

#include "app/data/SqlGuards.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QHash>

#include <optional>
#include <vector>

using namespace BasisMetadata;

namespace {

const QString kCantLoad = QStringLiteral("Can't load List because ");

// A missing column of the recordset, told with the field it belongs to.
struct MissingColumn {
    QString field;
};

void showMissingColumn(const MissingColumn& missing) {
    MsgBox(QStringLiteral("Error Loading Data Fields ") + QLatin1Char('\n') +
           QStringLiteral("Please check configuration for field ") + missing.field);
}

// Keys below this are cached by place.
constexpr qint64 kSmallKeys = 1 << 16;

// Throws rather than showing a message, so that the setup in LoadToListView stops at the first
// missing column and the user gets a single message naming it.
void requireColumn(const DataObjectStore::Rows& rows, const QString& field) {
    if (!rows.HasColumn(field))
        throw MissingColumn{field};
}

} // namespace

// The fields have to be read first, since the key is marked among them.
void clsDataObjectList::Init(const QString& tableName) {
    TableName = tableName;
    LoadFieldDefinitions();
    LoadUniqueKeyDefinitions();
}

void clsDataObjectList::LoadFieldDefinitions() {
    try {
        InputFields = std::make_shared<FieldCollection>();
        int32_t index = 0;
        ForEachFieldRow(TableName, [&](const FieldRow& row) {
            auto f = std::make_shared<clsField>();
            f->tblName = TableName;
            f->CtlType = row.number("ControlType");
            f->FieldType = row.number("fieldType");
            f->LabelText = row.text("LabelTxt20");
            f->DataField = row.text("FIELD");
            f->sqlselect = row.text("sql_select");
            f->ValueField = row.text("ValueField");
            f->DescrField = row.text("DescrField");
            f->ShowInList = row.truth("ShowInList") ? vbTrue : vbFalse;
            f->ColumnNo = row.number("ColumnNo");
            f->ColumnCaption = row.text("ColumnCaption");
            f->ColumnWidth = row.number("ColumnWidth");
            // Counts from 1 in the order the metadata rows arrive. It is independent of ColumnNo,
            // which decides where LoadToListView puts a field's text.
            f->Index = ++index;
            f->Visible = vbTrue;
            f->Enabled = vbTrue;
            f->Locked = vbFalse;
            InputFields->Add(std::move(f));
        });
    } catch (const AppError& e) {
        qCWarning(lcBasis) << "list fields of" << TableName << ":" << e.Description();
        MsgBox(e.Description());
    }
}

void clsDataObjectList::LoadUniqueKeyDefinitions() {
    try {
        const std::optional<TableDef> def = ReadTableDef(TableName);
        if (!def)
            return;
        PrimaryKey = def->primaryKeyField;
        for (const auto& f : *InputFields) {
            if (f->DataField != PrimaryKey)
                continue;
            f->PrimaryKey = vbTrue;
            // Set inside the loop, so it keeps its former value when the key column is not among
            // the fields.
            Incrementation = def->incrementation;
            f->Identity = Incrementation == incIdentity ? vbTrue : vbFalse;
            f->AutoNextId = Incrementation == incAutonext ? vbTrue : vbFalse;
        }
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

std::shared_ptr<clsField> clsDataObjectList::InputFieldObject(const QString& fieldName) const {
    for (const auto& f : *InputFields)
        if (f->DataField == fieldName)
            return f;
    return nullptr;
}

// LoadToListView also takes this count as the highest column number, so three shown fields have to
// be numbered 1, 2 and 3.
int32_t clsDataObjectList::ColumnCount() const {
    int32_t n = 0;
    for (const auto& f : *InputFields)
        if (f->ShowInList)
            ++n;
    return n;
}

// ShowInList is not looked at and the first match is taken, so a hidden field must not carry the
// number of a shown one.
std::shared_ptr<clsField> clsDataObjectList::ColumnField(int16_t columnNo) const {
    for (const auto& f : *InputFields)
        if (f->ColumnNo == columnNo)
            return f;
    return nullptr;
}

void clsDataObjectList::ConfigureListView(ListViewCtl& lv) {
    lv.setView(ListViewCtl::lvwReport);
    lv.setLabelEdit(ListViewCtl::lvwManual);
    lv.setSmallIcons(&F_ACTIVEX::instance().ImgLst_16x16);
    lv.setMultiSelect(true);
    lv.setFullRowSelect(true);
    lv.setHideSelection(false);
    // Headers follow the order of InputFields while LoadToListView places texts by ColumnNo, so
    // the shown fields have to stand in ascending ColumnNo for both to line up. Nothing here
    // removes headers already there: call this once for a view.
    for (const auto& f : *InputFields) {
        if (f->ShowInList)
            lv.ColumnHeaders().Add(Variant(), QString(), f->ColumnCaption, f->ColumnWidth,
                                   ColumnHeader::lvwColumnLeft);
        // The row fill translates keys through these lists and does not load them itself, so this
        // has to happen before LoadToListView.
        if (f->CtlType == clsField::ctlCombo)
            f->LoadList(f->listName());
    }
}

void clsDataObjectList::LoadToListView(ListViewCtl& lv, const QString& order,
                                       const ado::SqlCondition& condition) {
    // These checks come before the view is touched, so a refused call leaves its present rows in
    // place.
    if (PrimaryKey.isEmpty()) {
        MsgBox(kCantLoad + QLatin1Char('\n') +
                   QStringLiteral("Primary key not confugured for for this object"),
               vbExclamation);
        return;
    }
    if (InputFields->Count() == 0) {
        MsgBox(kCantLoad + QLatin1Char('\n') +
                   QStringLiteral("no Columns confugured for for this object"),
               vbExclamation);
        return;
    }
    if (!CheckName(QStringLiteral("table"), TableName))
        return;
    // The order must be a plain list of column names. CheckName is called on the refused text for
    // the message it shows; its result is not needed.
    if (!order.isEmpty() && !SqlGuards::IsIdentifierList(order)) {
        CheckName(QStringLiteral("order"), order);
        return;
    }
    // A fill still running from an earlier call would go on adding its rows to the emptied list,
    // so it is stopped before the list is cleared.
    SlicedListFill::Stop(lv);
    lv.ListItems().Clear();
    // What the fill reads from between its slices: the rows, and the field
    // of each shown column; the key is the last cell read.
    struct Source {
        std::unique_ptr<DataObjectStore::Rows> rows;
        std::vector<std::shared_ptr<clsField>> fields;
        // The row's cells as UTF-8, and the translated texts they point into.
        std::vector<QByteArrayView> cells;
        // One slot for each column, because cells holds mere views: a text has to stay here until
        // the row has been handed to the list.
        std::vector<QByteArray> translated;
        // Per Combo column, the texts of the whole-number keys met so far:
        // a big list repeats the few keys of its value list. Small keys,
        // the common ones, are looked up by place, with no hashing.
        std::vector<std::vector<std::optional<QByteArray>>> knownSmall;
        std::vector<QHash<qint64, QByteArray>> known;
        // The caches are kept by column because the same key can mean different texts in two value
        // lists. Use the returned reference before asking for another key of the same column,
        // since growing the cache can move its entries.
        const QByteArray& keyText(size_t column, const clsField& f, int64_t k) {
            // Key 12 goes to place 12 of the vector, which grows to 13 entries if it was shorter;
            // -4 and 70000 go to the hash.
            if (k >= 0 && k < kSmallKeys) {
                auto& small = knownSmall[column];
                if (size_t(k) >= small.size())
                    small.resize(size_t(k) + 1);
                // An empty optional means not asked yet. An empty translation is stored as well,
                // so a key without a text is translated only once.
                if (!small[size_t(k)])
                    small[size_t(k)] = f.TranslateListKey(Variant(k)).toUtf8();
                return *small[size_t(k)];
            }
            auto at = known[column].find(k);
            if (at == known[column].end())
                at = known[column].insert(k, f.TranslateListKey(Variant(k)).toUtf8());
            return *at;
        }
    };
    auto src = std::make_shared<Source>();
    try {
        src->rows = DataObjectStore::OpenRows(TableName, condition, order);
        DataObjectStore::Rows& rows = *src->rows;
        // A table with no rows leaves the view empty, and its column configuration is not checked.
        if (rows.AtEnd())
            return;
        // A gap or a missing column stops the fill at the first row.
        const int32_t count = ColumnCount();
        std::vector<DataObjectStore::Rows::Column> columns;
        for (int32_t c = 1; c <= count; ++c) {
            auto f = ColumnField(static_cast<int16_t>(c));
            // If the shown fields are numbered 1, 2 and 4, the count is 3, no field has number 3,
            // and the fill ends here with error 91.
            if (!f)
                throw AppError(91, QStringLiteral("No field is configured for column %1 of the "
                                                  "list %2.")
                                       .arg(c)
                                       .arg(TableName));
            requireColumn(rows, f->DataField);
            // The first cell shows its text; a Combo its key's text, or
            // the key's own where the list has none.
            const bool combo = c > 1 && f->CtlType == clsField::ctlCombo;
            // The first flag marks the columns addRow reads with Text, the second those it reads
            // with Whole or Value. A Combo after the first column needs both, since its own text
            // is the fallback when the translation is empty.
            const bool text = c == 1 || combo || f->CtlType == clsField::ctlText;
            columns.push_back({f->DataField, text, combo});
            src->fields.push_back(std::move(f));
        }
        requireColumn(rows, PrimaryKey);
        // Bound after the shown columns, so its place equals fields.size(): with three of them at
        // 0 to 2, the key is at 3. It gets its own entry even when the key is also a shown column.
        columns.push_back({PrimaryKey, false, true});
        rows.Bind(columns);
        // One entry for each shown column and none for the key. Sizing them here lets addRow index
        // by column without checks and reuse the storage for each row.
        src->cells.resize(src->fields.size());
        src->translated.resize(src->fields.size());
        src->knownSmall.resize(src->fields.size());
        src->known.resize(src->fields.size());
    } catch (const MissingColumn& missing) {
        showMissingColumn(missing);
        return;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return;
    }
    // Each row is made from the texts the engine holds: no value per cell
    // but the key and a Combo field's.
    const auto addRow = [src, view = &lv]() -> SlicedListFill::Step {
        DataObjectStore::Rows& rows = *src->rows;
        // End and Later return before anything is added to the view, so a step that finds no row
        // ready can be repeated without leaving half a row.
        switch (rows.NextRow()) {
        case ReadAhead::Next::End:
            return SlicedListFill::Step::End;
        case ReadAhead::Next::Later:
            return SlicedListFill::Step::Later;
        case ReadAhead::Next::Row:
            break;
        }
        const std::vector<std::shared_ptr<clsField>>& fields = src->fields;
        std::vector<QByteArrayView>& cells = src->cells;
        // The first column is never translated: even a Combo field placed there shows its stored
        // text.
        cells[0] = rows.Text(0);
        for (size_t c = 1; c < fields.size(); ++c) {
            const clsField& f = *fields[c];
            switch (f.CtlType) {
            case clsField::ctlText:
                cells[c] = rows.Text(c);
                break;
            case clsField::ctlCombo: {
                const QByteArray* text = nullptr;
                // Whole-number keys go through the caches. Any other key is translated again for
                // each row and its text parked in translated, as the view in cells needs something
                // to point to.
                if (const std::optional<int64_t> key = rows.Whole(c)) {
                    text = &src->keyText(c, f, *key);
                } else {
                    src->translated[c] = f.TranslateListKey(rows.Value(c)).toUtf8();
                    text = &src->translated[c];
                }
                // If key 7 translates to "Paid" the cell reads Paid; if key 9 translates to an
                // empty text the cell reads 9.
                cells[c] = text->isEmpty() ? rows.Text(c) : QByteArrayView(*text);
                break;
            }
            default:
                // Other control types show a blank cell. The assignment is needed because cells is
                // reused and would otherwise keep a view from before.
                cells[c] = QByteArrayView();
                break;
            }
        }
        ::ListItems& items = view->ListItems();
        // A whole-number key is indexed as a number: no key text is made.
        const std::optional<int64_t> whole = rows.Whole(fields.size());
        // A code of 0 stands for no numeric key, either because the value is not whole or because
        // numberKeyOf yields none. The row is then added under a text key, "L" and the value, so a
        // key A5 becomes LA5.
        const uint64_t code = whole ? ListItem::numberKeyOf(QLatin1Char('L'), *whole) : 0;
        if (code) {
            items.AddUtf8(code, cells);
        } else {
            ListItem* item = items.Add(
                Variant(), Variant(QStringLiteral("L") + NzString(rows.Value(fields.size()))));
            item->setCellsUtf8(cells);
        }
        return SlicedListFill::Step::Added;
    };
    // By the time the fill fails, the try block above has long been left, so the error arrives as
    // an exception_ptr and is thrown again to be caught by type. Anything other than AppError
    // passes through.
    SlicedListFill::Start(lv, addRow, [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const AppError& e) {
            MsgBox(e.Description());
        }
    });
}

// No buffer, an empty buffer and an unknown list all give an empty text, which a caller cannot
// tell from a key whose text is blank.
QString clsDataObjectList::TranslateId(const Variant& key, const clsField& field) const {
    if (!objListBuffer || objListBuffer->colGrandList()->empty())
        return QString();
    const auto list = objListBuffer->GetListObject(field.listName());
    return list ? list->getText(key) : QString();
}

void clsDataObjectList::GetForeignUsageOfItemKey() {
    try {
        DataObjectStore store;
        store.ReadFieldsKeyedOn(PrimaryKey);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void clsDataObjectList::zzzLoadToComboCtl(ComboCtl& cbCtl) {
    try {
        const auto kf = InputFieldObject(PrimaryKey);
        // The statement and its two columns are stored with the key field, so without that field
        // there is nothing to run.
        if (!kf)
            throw AppError(91, QStringLiteral("The list %1 has no key field.").arg(TableName));
        DataObjectStore store;
        // Read before the combo is cleared, so a failing statement leaves its present items in
        // place.
        const auto items = store.ValueListItems(kf->sqlselect, kf->ValueField, kf->DescrField);
        cbCtl.Clear();
        for (const auto& [value, text] : items)
            cbCtl.AddItem(Variant(value), text);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void clsDataObjectList::zzzLoadToComboCtlWithBuffer(ComboCtl& cbCtl) {
    try {
        const auto kf = InputFieldObject(PrimaryKey);
        if (!kf)
            throw AppError(91, QStringLiteral("The list %1 has no key field.").arg(TableName));
        if (!objList)
            objList = std::make_shared<clsList1>();
        // The list is read on the first call and kept in objList. Later calls fill the combo from
        // memory, without rows added to the table since, for as long as loaded stays true.
        if (!objList->loaded)
            objList->LoadList(kf->sqlselect, kf->ValueField, kf->DescrField);
        objList->FillComboCtl(cbCtl, false);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}
