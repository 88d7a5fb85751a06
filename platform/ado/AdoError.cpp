/*
 * Turns the error numbers of the database layer into AppError exceptions with the source "ado".
 * Both raising functions take their text from one table, through standardDescription; raise also
 * accepts a text of the caller's own. Neither of them returns.
 */
#include "AdoError.h"

#include "AdoConstants.h"

#include <array>

namespace ado {

namespace {

// The text is a bare pointer and must refer to a string literal, which lives as long as the
// program.
struct Description {
    long number;
    const char* text;
};

// The array's size follows from its entries, so a new number needs only a new line. The search
// runs from the front and the first match wins, so a number should be listed once.
constexpr std::array kDescriptions{
    Description{errNoCurrentRecord,
                "Either BOF or EOF is True, or the current record has been deleted. Requested "
                "operation requires a current record."},
    Description{errArgumentsWrong,
                "Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                "with one another."},
    Description{errTableNotFound, "The database engine cannot find the input table or query."},
    Description{errFeatureNotAvailable,
                "Current Recordset does not support updating. This may be a limitation of the "
                "provider, or of the selected locktype."},
    Description{errItemNotFound,
                "Item cannot be found in the collection corresponding to the requested name or "
                "ordinal."},
    Description{errObjectClosed, "Operation is not allowed when the object is closed."},
    Description{errObjectOpen, "Operation is not allowed when the object is open."},
    Description{errProviderNotFound, "Provider cannot be found. It may not be properly installed."},
    Description{errInvalidConnection,
                "The connection cannot be used to perform this operation. It is either closed or "
                "invalid in this context."},
    Description{errGeneric, "Unspecified error"},
    Description{errLoginFailed, "Login failed."},
    Description{errMultipleStep,
                "Multiple-step operation generated errors. Check each status value."},
    Description{errCommandSyntax, "Syntax error in the SQL statement."},
    Description{errMissingParameter, "No value given for one or more required parameters."},
    Description{errCannotConvert, "Data type mismatch in criteria expression."},
    Description{errIntegrity,
                "The changes you requested to the table were not successful because they would "
                "create duplicate values or leave a required field empty."},
    Description{errTimeout, "Query timeout expired"},
    Description{errRowNotFound,
                "Row cannot be located for updating. Some values may have been changed since it "
                "was last read."},
};

} // namespace

// Numbers must come in the signed form of the constants: 0x80004005 is listed as -2147467259, and
// where long has 64 bits the positive 2147500037 would not match it.
QString standardDescription(long number) {
    for (const auto& d : kDescriptions)
        if (d.number == number)
            return QString::fromUtf8(d.text);
    // An unlisted number gets the same words as errGeneric, so callers must tell errors apart by
    // number and not by text.
    return QString::fromUtf8("Unspecified error");
}

// An empty description selects the standard one: 3704 with an empty text says "Operation is not
// allowed when the object is closed."
void raise(long number, const QString& description) {
    throw AppError(number, description.isEmpty() ? standardDescription(number) : description,
                   QStringLiteral("ado"));
}

// For an error that results from an earlier failure. It takes no text of its own, and the mark is
// set before the throw so that whoever catches the error can see it.
void raiseFollowOn(long number) {
    throw AppError(number, standardDescription(number), QStringLiteral("ado")).MarkFollowsFailure();
}

} // namespace ado
