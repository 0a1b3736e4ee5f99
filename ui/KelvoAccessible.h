#pragma once

// Screen-reader support for the skin's owner-drawn controls (image buttons, lists with their rows
// as items, the scroll bar, static texts): Qt's stock interfaces know only its own widgets, so
// without these a reader hears "unknown" for every button of the window. Installed once, before
// the first window is shown.
void KelvoInstallAccessibility();
