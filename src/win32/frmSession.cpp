#include "win32/frmSession.h"

namespace nimbrel::win32 {

frmSession::frmSession(App& app, HWND owner)
    : LogViewerWindow(L"NimbrelSession", SessionDetails::kCaption, false, owner), viewer_(app, *this) {
    viewer_.Form_Load();
}

}  // namespace nimbrel::win32
