// Kept apart from the tests: Xlib's macros (None, Bool, Status...) clash with JUCE and gtest.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

// A bare X server without a window manager answers some of JUCE's window requests with errors
// (BadAtom for the manager's properties); Xlib's default handler would end the test binary.
struct XErrorHandlerInstaller
{
    XErrorHandlerInstaller() { XSetErrorHandler (ignoreXError); }
};

const XErrorHandlerInstaller installer;
} // namespace
