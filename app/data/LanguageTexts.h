#pragma once

// Replaces the current UI texts with the chosen language's texts from
// T_LANGDEF. Shows nothing: any failure leaves the entries not yet reached
// with their English defaults.
void LoadLanguageTexts();
