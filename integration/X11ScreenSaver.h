#pragma once

// Suspends (true) or resumes (false) the X server's screensaver and its power saving for this
// program's display; false where there is no X display or no screensaver extension. Kept apart
// because the X headers' macros (None, True, Bool) clash with ordinary names.
bool SuspendX11ScreenSaver(bool on);
