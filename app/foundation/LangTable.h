#pragma once

#include <QString>
#include <QVector>

#include <array>
#include <cstdint>

// One entry of the UI text table.
struct LangTextEntry {
    QString SpareText;
    QString DefaultText;
    QString CurrentText;
};

constexpr int kLangTableSize = 161; // entries 0 to 160

extern std::array<LangTextEntry, kLangTableSize> gLangTable;
// 1 English, 2 Hebrew, 3 Russian, 0 unset or unknown.
extern int16_t gLanguage;
// 1 right-to-left, 2 left-to-right.
extern uint8_t gUiDirection;
// Indexes 1 to 32 once loaded (index 0 unused).
extern QVector<QString> gToolTipTexts;

// The current text of entry n ("text n"); empty outside 0 to 160.
QString LangText(int n);

int16_t LanguageNumber(const QString& code);
QString LanguageCodeName(int number);
int16_t TextDirectionOf(int number);
// The font character set of a language (1 default, 177 Hebrew, 204
// Cyrillic); `otherwise` for any other language.
int16_t CharsetOfLanguage(int language, int16_t otherwise = 0);

void LOAD_DEFALT();
void LoadEnglishToolbarTexts();

// Back to the state before start-up: every text empty, language unset.
void ResetLangGlobals();
