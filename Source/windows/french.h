#pragma once

// Makes French the language of Qt's own dialogs and of dates and numbers.
// Call after the application object exists and before the first widget.
void installFrenchTranslations();
