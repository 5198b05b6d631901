// Kept apart from the tests: Xlib's macros (None, Bool, Status...) clash with JUCE and gtest.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

// Without a window manager some of JUCE's window requests fail (BadAtom); Xlib's default handler
// would end the test binary.
struct XErrorHandlerInstaller
{
    XErrorHandlerInstaller() { XSetErrorHandler (ignoreXError); }
};

const XErrorHandlerInstaller installer;
} // namespace
