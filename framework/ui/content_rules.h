#pragma once
// Checks of the interface's content that no single document can make, run
// by content-check over everything it loaded. Each problem is reported
// against the document it is in, with the place inside it:
// - language tables that do not hold the same identifiers, and no English
//   table (the language shown when the device's has none);
// - a text of a table with a character that the content's fonts (fonts/,
//   the default font and its fallback chain) do not draw;
// - a fixed text (LocalizationDisplay) whose identifier a table lacks;
// - popup data (a PopupBuilder) whose popup type no Popup panel of any
//   template or scene has: it would never show, and the queue behind it
//   would wait for ever.
#include <vector>

#include "engine/content/content_check.h"

namespace Quillon::UI {

void CheckLanguageTables(const engine::ContentLibrary& library, std::vector<engine::ContentError>& problems);
void CheckPopupPanels(const engine::ContentLibrary& library, std::vector<engine::ContentError>& problems);

// The rules above, for content-check.
std::vector<engine::ContentRule> InterfaceContentRules();

}  // namespace Quillon::UI
