#pragma once

#include "clsSqlParam.h"

#include "platform/ado/SqlCondition.h"
#include "platform/ado/SqlTokenizer.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

using SqlParamCollection = std::vector<std::shared_ptr<clsSqlParam>>;

// A report template turned into a statement. Text between "{" and the next
// "}" is an optional block; blocks do not nest, and a "{" with no "}" after
// it ends the scan. "%name" is the key of the parameter of that name; a key
// ends where a letter, digit or underscore does not follow.
namespace SqlTemplate {

// The pieces: the text before the first block, each block's inner text, the
// text between blocks and after the last one.
QStringList Pieces(const QString& matrix);
// Whether text holds the key "%" & name at a key boundary.
bool HoldsKey(const QString& text, const QString& name);
// Drops each piece holding the key of a parameter of kind 2 or 3 without a
// value, joins the rest and, in one pass from left to right, replaces each
// key that may be replaced: in the statement's code by a '?' marker bound to
// the parameter's typed value, inside a quoted text by the value's text
// escaped for that text's form. Texts, names and comments are found as the
// engine of the dialect reads them; a key in a comment, a quoted name, a
// dollar-quoted text or a date stays as written, and so does every key of a
// statement the engine could not read. Replaced text is never searched again.
ado::SqlCondition Apply(const QString& matrix, const SqlParamCollection& params,
                        ado::SqlDialect dialect);

} // namespace SqlTemplate
