; The Windows installer: nimbrel.exe, nimbrel-report.exe and the help file into a folder the user
; chooses and can write (the settings file and the Logs folder live beside the program), a Start-menu
; entry, and an uninstaller that leaves the Logs folder and the settings file.
;   makensis -DVERSION=2026.1.0.4 -DFILES=<folder with the three files> -DOUT=<setup.exe> nimbrel.nsi
Unicode true
!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef FILES
  !error "FILES is not defined"
!endif
!ifndef OUT
  !define OUT "nb-setup-${VERSION}.exe"
!endif

!define PRODUCT "Nimbrel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUT}"
SetCompressor /SOLID lzma
; Per user: no administrator is needed, and the folder offered is one the user can write.
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\${PRODUCT}"
ShowInstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 Brindle Works. All rights reserved."

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Program"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${FILES}\nimbrel.exe"
  File "${FILES}\nimbrel-report.exe"
  File "${FILES}\Nimbrel.html"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\nimbrel.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Brindle Works"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nimbrel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\nimbrel.exe"
  Delete "$INSTDIR\nimbrel-report.exe"
  Delete "$INSTDIR\Nimbrel.html"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The Logs folder and Nimbrel.ini are the user's: the folder goes only when nothing else is in it.
  RMDir "$INSTDIR"
SectionEnd
