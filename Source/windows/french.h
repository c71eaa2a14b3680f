#pragma once

// Makes the system locale that Qt's dialogs use for sizes and dates French
// (the file dialog's "octets", "Kio", "12/12/2026"), unless the user chose a
// locale for every category with LC_ALL. Numbers keep the C rules. Call before
// the application object exists.
void preferFrenchSystemLocale();

// Makes French the language of Qt's own dialogs and of dates and numbers.
// Call after the application object exists and before the first widget.
void installFrenchTranslations();
