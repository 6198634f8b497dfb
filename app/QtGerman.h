#pragma once
// Qt's own texts in German: the file dialog, the edits' and the Info window's
// context menus, the standard buttons. All the program's own texts are German
// already; these come with Qt.

// Makes German the default locale and installs Qt's German translations for
// the running application. Returns false, leaving Qt's texts as they are,
// when the translations are not installed.
bool installQtGermanTexts();
