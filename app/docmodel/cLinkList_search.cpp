// Filling the list from search criteria. Every value the user typed reaches
// the statement as a bound value; names and numbers that are pasted are
// checked first.

#include "LinkListStore.h"
#include "LinkSearchStore.h"
#include "cLinkList.h"

#include "app/data/SqlGuards.h"
#include "app/foundation/StringRoutines.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/ado/DecimalRound.h"
#include "platform/ado/SqlCondition.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QLocale>
#include <QSet>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The criteria joined so far.
using Criteria = ado::SqlCondition;

[[noreturn]] void badCriterion(const QString& message) {
    throw AppError(13, message, QStringLiteral("cLinkList.LoadListBySearchStr"));
}

// The day a date box holds; a text that is no date is refused.
QDate dayOf(const Variant& box) {
    QDateTime dt;
    if (box.isDateValue())
        dt = box.toDateTime();
    else if (!Variant::parseDate(box.toString(), &dt))
        badCriterion(QStringLiteral("\"%1\" is not a date.").arg(box.toString()));
    return dt.date();
}

// The folder ids of a comma-separated list, each checked to be a number.
QString folderIdList(const QString& foldersIn) {
    QStringList ids;
    for (const QString& item : foldersIn.split(QLatin1Char(','))) {
        bool ok = false;
        const int32_t id = item.trimmed().toInt(&ok);
        if (!ok)
            badCriterion(QStringLiteral("\"%1\" is not a list of folder numbers.").arg(foldersIn));
        ids << QString::number(id);
    }
    return ids.join(QLatin1Char(','));
}

Variant numberOf(const clsField& field, const QString& text);

// A custom field's value as the statement compares it with its column.
Variant boundValue(const clsField& field) {
    switch (field.FieldType) {
    case clsField::typeString:
        return Variant(NzString(field.Value));
    case clsField::typeDate: {
        const QDateTime dt = field.Value.toDateTime();
        return dt.isValid() ? Variant(dt) : field.Value;
    }
    case clsField::typeInteger:
    case clsField::typeTinyInt:
    case clsField::typeDecimal:
        return numberOf(field, field.Value.toString());
    default:
        return field.Value.isString() && field.Value.isNumeric() ? Variant(field.Value.toDouble())
                                                                 : field.Value;
    }
}

// A typed number as a decimal column keeps it: the link stored from the same
// text is found on every engine.
Variant asStored(const clsField& field, const Variant& number) {
    if (field.FieldType != clsField::typeDecimal || !number.isNumeric())
        return number;
    const int scale = LinkSearchStore::DecimalScale(field.DataField);
    return scale < 0 ? number : Variant(ado::roundToScale(number.toDouble(), scale));
}

// A LIKE pattern that finds the typed text anywhere: "*" (and '"') stand for
// any text, every other character for itself, the LIKE wildcards and the
// escape character included.
QString likeAnywhere(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    out += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('"')) {
            out += QLatin1Char('%');
            continue;
        }
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

// Adds the key; false when it was there already.
bool addOnce(QSet<uint64_t>& keys, uint64_t key) {
    const qsizetype before = keys.size();
    keys.insert(key);
    return keys.size() != before;
}

const QString kLike = QStringLiteral(" LIKE ? ESCAPE '\\'");

// The number a box of a number field holds; a text that is none, or a
// number the field's type cannot hold, is refused: the server would fail on
// it and the file find nothing.
Variant numberOf(const clsField& field, const QString& text) {
    bool ok = false;
    const double n = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(n))
        badCriterion(QStringLiteral("\"%1\" is not a number; the field %2 holds numbers.")
                         .arg(text, field.DataField));
    const bool tiny = field.FieldType == clsField::typeTinyInt;
    if (!tiny && field.FieldType != clsField::typeInteger)
        return Variant(n);
    const qint64 low = tiny ? 0 : std::numeric_limits<int32_t>::min();
    const qint64 high = tiny ? 255 : std::numeric_limits<int32_t>::max();
    if (n != std::floor(n) || n < double(low) || n > double(high))
        badCriterion(QStringLiteral("\"%1\" is not a whole number from %2 to %3; the field %4 "
                                    "holds only such numbers.")
                         .arg(text.trimmed())
                         .arg(low)
                         .arg(high)
                         .arg(field.DataField));
    return Variant(int32_t(n));
}

// A yes/no box: yes, true or a number other than 0, against no, false or 0.
Variant truthOf(const clsField& field, const QString& text) {
    const QString t = text.trimmed().toLower();
    bool ok = false;
    const double n = QLocale::c().toDouble(t, &ok);
    if (ok)
        return Variant(n != 0);
    if (t == QLatin1String("yes") || t == QLatin1String("true"))
        return Variant(true);
    if (t == QLatin1String("no") || t == QLatin1String("false"))
        return Variant(false);
    badCriterion(QStringLiteral("\"%1\" is neither yes nor no; the field %2 holds yes or no.")
                     .arg(text, field.DataField));
}

// The condition of a text box: a part of a text column, or the value itself
// for the columns of other types, which no LIKE can compare on every engine.
void addTextBoxCriterion(Criteria& criteria, const QString& column, const clsField& field) {
    const QString text = NzString(field.Value);
    switch (field.FieldType) {
    case clsField::typeInteger:
    case clsField::typeDecimal:
    case clsField::typeTinyInt:
        criteria.add(column + QStringLiteral(" = ?"), {asStored(field, numberOf(field, text))});
        return;
    case clsField::typeDate: {
        // The whole day the box names.
        const QDate day = dayOf(field.Value);
        criteria.add(QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column),
                     {Variant(day), Variant(day.addDays(1))});
        return;
    }
    case clsField::typeBoolean:
        criteria.add(column + QStringLiteral(" = ?"), {truthOf(field, text)});
        return;
    default:
        criteria.add(column + kLike, {Variant(likeAnywhere(text))});
        return;
    }
}

} // namespace

bool cLinkList::LoadListBySearchStr(QString& searchText, const Variant& KEY_ID, bool SearchNames,
                                    bool SearchNotes, const QString& foldersIn,
                                    const Variant& DATE_FR, const Variant& DATE_TO,
                                    const QString& /*LikeQuote*/, bool /*UseSql*/) {
    const QString typed = searchText;
    searchText = MakeLikePattern(searchText);

    Criteria criteria;
    try {
        if (!searchText.isEmpty()) {
            const Variant pattern(likeAnywhere(typed));
            if (SearchNames)
                criteria.add(QStringLiteral("T_LINKS.NAME") + kLike, {pattern});
            if (SearchNotes)
                criteria.add(QStringLiteral("T_LINKS.NOTE") + kLike, {pattern},
                             QStringLiteral(" OR "));
            if (SearchNames && SearchNotes)
                criteria.text = QLatin1Char('(') + criteria.text + QLatin1Char(')');
        }
        if (!foldersIn.isEmpty())
            criteria.add(QStringLiteral("T_LINKS.FOLDER_ID IN (") + folderIdList(foldersIn) +
                         QStringLiteral(") "));
        if (HasValue(KEY_ID))
            criteria.add(QStringLiteral("KEY_ID=? "), {idValue(KEY_ID)});
        // A date box of blanks alone is an empty box.
        if (!NzString(DATE_FR).trimmed().isEmpty())
            criteria.add(QStringLiteral("T_LINKS.DATE_OPEN>=? "), {Variant(dayOf(DATE_FR))});
        // Up to the end of the to-date: before midnight of the day after.
        if (!NzString(DATE_TO).trimmed().isEmpty())
            criteria.add(QStringLiteral("T_LINKS.DATE_OPEN<? "),
                         {Variant(dayOf(DATE_TO).addDays(1))});
        if (CustomFields) {
            for (const auto& field : *CustomFields) {
                const bool text = field->CtlType == clsField::ctlText;
                if ((!text && field->CtlType != clsField::ctlCombo) ||
                    NzString(field->Value).isEmpty())
                    continue;
                if (!SqlGuards::IsIdentifier(field->DataField))
                    badCriterion(QStringLiteral("\"%1\" is not a field of the links.")
                                     .arg(field->DataField));
                const QString column = QStringLiteral("T_LINKS.") + field->DataField;
                if (text)
                    addTextBoxCriterion(criteria, column, *field);
                else
                    criteria.add(column + QStringLiteral(" = ?"),
                                 {asStored(*field, boundValue(*field))});
            }
        }
    } catch (const AppError& e) {
        // The list stays as it was; nothing was asked of the database.
        MsgBoxError(e);
        return false;
    }

    lvPwCtl& list = lv();
    ListViewCtl& view = list.lvObj();
    SlicedListFill::Stop(view);
    if (criteria.text.isEmpty()) {
        list.ListItems().Clear();
        return false;
    }
    list.ListItems().Clear();
    std::function<ReadAhead::Next(LinkSearchCells&)> next;
    try {
        const LinkTextSearch text{typed, likeAnywhere(typed), SearchNames, SearchNotes};
        next = LinkSearchStore::Open(
            criteria, !searchText.isEmpty(),
            !searchText.isEmpty() && (SearchNames || SearchNotes) ? &text : nullptr);
    } catch (const AppError& e) {
        MsgBoxError(e);
        return false;
    }
    // The first page now, the rest in slices between the window's events.
    auto found = std::make_shared<bool>(false);
    auto addRow = [next = std::move(next), found, &view, listed = QSet<uint64_t>(),
                   icon = Variant(QStringLiteral("Link")),
                   row = LinkSearchCells()]() mutable -> SlicedListFill::Step {
        switch (next(row)) {
        case ReadAhead::Next::End:
            return false;
        case ReadAhead::Next::Later:
            return SlicedListFill::Step::Later;
        case ReadAhead::Next::Row:
            break;
        }
        *found = true;
        // A link with several matching topics comes once per topic.
        const uint64_t key = LinkKeyCode(row.linkId);
        if (key ? !addOnce(listed, key)
                : view.ListItems().Find(QStringLiteral("L") + NzNumber(row.linkId).toString()) !=
                      nullptr)
            return true;
        // The date is short: written in place, kept aside when not.
        const Variant day = DateOrBlank(row.dateOpen, true);
        char dateText[kShortCellText];
        QByteArray dateLong;
        const int dateSize = DateTextInto(day, dateText);
        if (dateSize < 0)
            dateLong = DateText(day).toUtf8();
        AppendLinkRow(
            view.ListItems(), key, row.linkId,
            {row.name, row.folderName, row.path,
             dateSize >= 0 ? QByteArrayView(dateText, dateSize) : QByteArrayView(dateLong),
             row.userName, row.machine},
            icon);
        return true;
    };
    // Moved in: the reader, and the session it holds, go with the last row.
    SlicedListFill::Start(
        view, std::move(addRow),
        [&view, found](std::exception_ptr error) {
            // A read that fails half-way shows no half result.
            view.ListItems().Clear();
            *found = false;
            try {
                std::rethrow_exception(error);
            } catch (const AppError& e) {
                MsgBoxError(e);
            }
        },
        SlicedListFill::kBrisk);
    return *found;
}
