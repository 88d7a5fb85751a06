/*
 * One link record is held in fields of Variants, next to the list view whose rows show such links.
 * A row's key is a letter followed by the link's id; FindLinkItem builds it and GetListItemID
 * reads it back. Number and date cells are written into short character buffers, and a negative
 * size sends the caller to a slower route. Custom fields are matched to stored columns by their
 * order in the collection. List access goes through lv(), which throws when no list is attached.
 */
#include "cLinkList.h"

#include "DocCardForms.h"

#include "DocModelLog.h"
#include "LinkListStore.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The role is a global, so making a list changes it for the whole program, but only while it is
// still 0.
cLinkList::cLinkList() {
    if (gUserRole == 0)
        gUserRole = 2;
}

cLinkList::~cLinkList() {
    // A card shown for this list must not reach it once it is gone.
    if (gCardLinkList == this)
        gCardLinkList = nullptr;
}

// Callers may use the reference without a test; a missing list becomes an error they can catch.
lvPwCtl& cLinkList::lv() const {
    if (!lvLinks)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                       QStringLiteral("cLinkList"));
    return *lvLinks;
}

// The text "12" becomes the number 12, so ids from either source compare by value. Other text,
// null and empty pass unchanged.
Variant cLinkList::idValue(const Variant& id) {
    return id.isString() && id.isNumeric() ? Variant(id.toDouble()) : id;
}

ListItem* cLinkList::itemAt(int index) const {
    return lv().ListItems().Item(Variant(static_cast<int32_t>(index)));
}

// An error that follows an earlier failure is neither logged nor shown here.
void cLinkList::showError(const AppError& e, const QString& place) {
    if (e.FollowsFailure())
        return;
    // The user reads what went wrong; the code and the place are for the log.
    if (!place.isEmpty())
        qCWarning(lcDocModel).noquote() << place.trimmed() << "failed with" << e.Number();
    MsgBoxError(e);
}

// ---- Record and list helpers ------------------------------------------------------------

void cLinkList::ClearFields() {
    // Null rather than empty, so a cleared record hands nulls to recordRow for each of its values.
    for (Variant* v : {&LINK_ID, &FOLDER_ID, &HeadPage, &No, &Name, &path, &DATE_OPEN, &NOTE, &User,
                       &SysUser, &MACHINE, &Kind, &IsShared, &AuthorId, &AuthorName})
        *v = Variant::null();
    ClearCustomFields();
}

ListItem* cLinkList::lvFirstSelectedItem() const {
    const int n = lv().ListItems().Count();
    for (int i = 1; i <= n; ++i) {
        ListItem* item = itemAt(i);
        if (item->Selected())
            return item;
    }
    return nullptr;
}

QString cLinkList::lvFirstSelectedSubItem(int16_t Idx) const {
    ListItem* item = lvFirstSelectedItem();
    return item ? item->SubItems(Idx) : QString();
}

int32_t cLinkList::lvFirstSelectedItemId() const {
    ListItem* item = lvFirstSelectedItem();
    if (!item)
        return 0;
    // A row whose key holds no id gives 0, the same answer as no selection.
    const Variant id = GetListItemID(item);
    return HasValue(id) ? id.toInt() : 0;
}

ListItem* cLinkList::LastHit() const {
    return lv().HitTest(MsDnX, MsDnY);
}

QString cLinkList::LastHitSubItem(int16_t Idx) const {
    try {
        // No row under the last mouse position and an error while reading it both give an empty
        // text.
        if (ListItem* item = LastHit())
            return item->SubItems(Idx);
    } catch (const AppError&) {
        noteSwallowed(lcDocModel);
    }
    return QString();
}

Variant cLinkList::GetListItemID(ListItem* ItmX) const {
    try {
        const QString key = ItmX ? ItmX->Key() : QString();
        if (key.isEmpty())
            return Variant();
        // The key's first character is skipped: "L15" gives 15. A rest that is no number gives an
        // empty value without a message.
        const Variant rest(key.mid(1));
        if (!rest.isNumeric())
            return Variant();
        const double d = std::nearbyint(rest.toDouble());
        // Written as a negated range test so that a value that is not a number fails too. The
        // error is caught below, shown, and answered with an empty value.
        if (!(d >= INT32_MIN && d <= INT32_MAX))
            throw AppError(6, QStringLiteral("Overflow"));
        return Variant(static_cast<int32_t>(d));
    } catch (const AppError& e) {
        showError(e);
        return Variant();
    }
}

int32_t cLinkList::MaxNO() const {
    // Starting from 0 means that an empty list, blank cells and negative numbers all give 0, and
    // only the upper limit needs a test.
    double largest = 0;
    const int n = lv().ListItems().Count();
    for (int i = 1; i <= n; ++i) {
        const double number = NzDouble(Variant(itemAt(i)->SubItems(lvClm_NO)));
        if (number > largest)
            largest = std::nearbyint(number);
    }
    if (largest > INT32_MAX)
        throw AppError(6, QStringLiteral("Overflow"));
    return static_cast<int32_t>(largest);
}

bool cLinkList::PackSelectedToArr(std::vector<QString>& PathArr) const {
    PathArr.clear();
    const int n = lv().ListItems().Count();
    for (int i = 1; i <= n; ++i) {
        ListItem* item = itemAt(i);
        // Sub-item 2 is the path column, as fillRow writes it.
        if (item->Selected())
            PathArr.push_back(item->SubItems(2));
    }
    return !PathArr.empty();
}

QString cLinkList::LinkIcon(const Variant& path) {
    const QString text = path.isNull() ? QString() : path.toString();
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.b.doc" gives "doc". Without a dot the extension is empty and
    // falls through to the general link icon.
    return IconOfExtension(dot < 0 ? QStringView() : QStringView(text).mid(dot + 1));
}

QString cLinkList::IconOfExtension(QStringView ext) {
    struct Mapping {
        QLatin1String ext;
        QString icon;
    };
    static const Mapping kIcons[] = {
        {QLatin1String("DOC"), QStringLiteral("doc")},
        {QLatin1String("XLS"), QStringLiteral("xls")},
        {QLatin1String("MSG"), QStringLiteral("msg")},
        {QLatin1String("WMF"), QStringLiteral("img")},
        {QLatin1String("BMP"), QStringLiteral("img")},
        {QLatin1String("GIF"), QStringLiteral("img")},
        {QLatin1String("TIF"), QStringLiteral("img")},
    };
    static const QString kLink = QStringLiteral("Link");
    // Every row of a folder asks: an ASCII extension is compared as it stands.
    bool ascii = true;
    for (QChar c : ext)
        ascii = ascii && c.unicode() < 0x80;
    const QString upper = ascii ? QString() : ext.toString().toUpper();
    // The whole extension has to match, so "docx" does not get the icon of "doc".
    for (const Mapping& m : kIcons)
        if (ascii ? ext.compare(m.ext, Qt::CaseInsensitive) == 0 : upper == m.ext)
            return m.icon;
    return kLink;
}

QString cLinkList::NumberText(const Variant& number) {
    char text[kShortCellText];
    const int size = NumberTextInto(number, text);
    if (size >= 0)
        return QString::fromLatin1(text, size);
    // Reached for magnitudes from 10^15 on; rounding, sign and padding follow the same rules as
    // the short route.
    const double rounded = std::round(NzNumber(number).toDouble());
    const QString digits = QString::number(std::fabs(rounded), 'f', 0);
    return (rounded < 0 ? QStringLiteral("-") : QString()) + digits.rightJustified(3, u'0');
}

int cLinkList::NumberTextInto(const Variant& number, char* out) {
    // A whole number, as every row brings one, is read without a conversion.
    const Variant::Kind kind = number.kind();
    if (kind == Variant::Integer || kind == Variant::Long || kind == Variant::LongLong)
        return NumberTextInto(number.toLongLong(), out);
    return numberTextInto(NzNumber(number).toDouble(), out);
}

int cLinkList::NumberTextInto(int64_t number, char* out) {
    // Whole numbers below 10^15 fit a double exactly. The larger ones, which might not, get -1
    // anyway.
    return numberTextInto(double(number), out);
}

// Writes at least three digits: 7 gives "007", -4.5 gives "-005" and 1234 stays "1234". At most 16
// characters go into the buffer, with no terminator, so the returned size is the only mark of the
// end.
int cLinkList::numberTextInto(double d, char* out) {
    // Half away from zero, as a number format rounds.
    const double rounded = std::round(d);
    const double magnitude = std::fabs(rounded);
    // Written by hand below 10^15 (exact in a double): every row shows one.
    if (!(magnitude < 1e15))
        return -1;
    char text[24];
    char* end = text + sizeof text;
    char* p = end;
    auto n = static_cast<int64_t>(magnitude);
    // Digits are set from the back. The loop runs once even for 0, which padding makes "000"; -0.4
    // rounds to zero and gets no sign.
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    while (end - p < 3)
        *--p = '0';
    if (rounded < 0)
        *--p = '-';
    std::memcpy(out, p, size_t(end - p));
    return int(end - p);
}

QString cLinkList::DateText(const Variant& date) {
    char text[kShortCellText];
    const int size = DateTextInto(date, text);
    // Size 0 stands for no value and gives an empty cell; a negative size means a value that is no
    // date, which is shown as its own text.
    if (size == 0)
        return QString();
    return size > 0 ? QString::fromLatin1(text, size) : date.toString();
}

int cLinkList::DateTextInto(const Variant& date, char* out) {
    if (!HasValue(date))
        return 0;
    const QDateTime dt = date.toDateTime();
    if (!dt.isValid())
        return -1;
    return DayTextInto(dt.date(), out);
}

int cLinkList::DayTextInto(const QDate& d, char* out) {
    // Written by hand: a whole folder's dates are formatted at every load.
    int day = 0, month = 0, year = 0;
    d.getDate(&year, &month, &day);
    // The digit table below has room for four year digits without a sign; other years are left to
    // the general formatter.
    if (year < 0 || year > 9999)
        return std::snprintf(out, kShortCellText, "%02d-%02d-%04d", day, month, year);
    const char text[10] = {
        char('0' + day / 10),    char('0' + day % 10),        '-',
        char('0' + month / 10),  char('0' + month % 10),      '-',
        char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
        char('0' + year % 10)};
    // Day 5 of month 3 in the year 987 gives "05-03-0987". No terminator is written, so callers
    // must go by the size.
    std::memcpy(out, text, sizeof text);
    return int(sizeof text);
}

// Sub-item 1 is not touched here; a caller that changes that column has to set it itself.
void cLinkList::fillRow(ListItem* item, const Variant& name, const Variant& linkPath,
                        const Variant& dateOpen, const Variant& user, const Variant& machine) {
    item->setText(NzString(name));
    item->setSubItems(2, NzString(linkPath));
    item->setSubItems(3, DateText(dateOpen));
    item->setSubItems(4, NzString(user));
    item->setSubItems(5, NzString(machine));
}

ListItem* cLinkList::FindLinkItem(const Variant& id) const {
    // The list is tested here instead of through lv(), so a missing list gives no row rather than
    // an error.
    if (!HasValue(id) || !lvLinks)
        return nullptr;
    // A row still to come would come with what it held before the change.
    SlicedListFill::Complete(lv().lvObj());
    return lv().ListItems().Find(QStringLiteral("L") + NzNumber(id).toString());
}

// ---- Custom fields --------------------------------------------------------------------------

Variant cLinkList::GetCustomFieldValue(const QString& fldName) const {
    if (!CustomFields)
        return Variant();
    // The first field with exactly this name wins, with case counting. An unknown name gives an
    // empty value, while a cleared field gives null.
    for (const auto& field : *CustomFields)
        if (field && field->DataField == fldName)
            return field->Value;
    return Variant();
}

void cLinkList::ReadCustomFields(const std::vector<LinkCustomValue>& row) {
    if (!CustomFields)
        return;
    // The read lists the fields in collection order.
    size_t i = 0;
    for (const auto& field : *CustomFields) {
        if (i == row.size())
            break;
        // The position moves on even for a column that was not found, which keeps later columns
        // with their fields. The field without a column keeps its value, as do fields beyond the
        // end of a shorter row.
        const LinkCustomValue& column = row[i++];
        if (column.found)
            field->Value = column.value;
    }
}

void cLinkList::WriteCustomFields(std::vector<LinkCustomValue>& row) const {
    if (!CustomFields)
        return;
    // Appends in collection order, the order ReadCustomFields relies on, so the row should come in
    // empty.
    for (const auto& field : *CustomFields)
        row.push_back({field->DataField, field->Name, field->Value});
}

StoredLink cLinkList::recordRow() const {
    // The values are matched to the members by position alone, so their order must follow the
    // declaration of StoredLink. Kind is not among them.
    StoredLink row{LINK_ID, FOLDER_ID, HeadPage, No,       Name,     path,       DATE_OPEN, NOTE,
                   User,    SysUser,   MACHINE,  IsShared, AuthorId, AuthorName, {}};
    WriteCustomFields(row.custom);
    return row;
}

void cLinkList::ClearCustomFields() {
    if (!CustomFields)
        return;
    // Only the values are reset; the fields stay in the collection, so a later read still finds
    // its columns in order.
    for (const auto& field : *CustomFields)
        if (field)
            field->Value = Variant::null();
}
