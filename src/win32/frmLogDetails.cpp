#include "win32/frmLogDetails.h"

namespace nimbrel::win32 {

frmLogDetails::frmLogDetails(App& app, HWND owner)
    : LogViewerWindow(L"NimbrelLogDetails", LogDetails::kCaption, true, owner), viewer_(app, *this) {
    viewer_.Form_Load();
}

}  // namespace nimbrel::win32
