; The Windows installer: one setup for both architectures. It puts the 64-bit nimbrel.exe and
; nimbrel-report.exe on 64-bit Windows and the 32-bit ones elsewhere, with the compiled help file, into a
; folder the user chooses and can write (the settings file and the Logs folder live beside the program),
; adds a Start-menu entry and the Add/Remove Programs entry, and writes an uninstaller that leaves the
; Logs folder and the settings file. An earlier install is upgraded in its own folder, its Nimbrel.ini
; and Logs untouched.
;   makensis -DVERSION=2026.1.0.4 -DFILES64=<folder> -DFILES32=<folder> -DHELP=<folder with Nimbrel.chm>
;            -DOUT=<setup.exe> [-DSIGN=<command that signs the file it is given>] nimbrel.nsi
;   [-DSUPPORT_URL=<the vendor's web address, Add/Remove Programs' help and support link>]
; Give the folders as absolute paths: makensis works in the script's folder, where the pictures are.
; installer/make-dist runs it; SIGN signs the uninstaller before it is packed into the installer.
Unicode true
ManifestDPIAware true
!include MUI2.nsh
!include x64.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef FILES64
  !error "FILES64 is not defined"
!endif
!ifndef FILES32
  !error "FILES32 is not defined"
!endif
!ifndef HELP
  !error "HELP is not defined"
!endif
!ifndef OUT
  !define OUT "nb-setup-${VERSION}.exe"
!endif
!ifndef PUBLISHER
  !define PUBLISHER "Brindle Works"
!endif
!ifndef COPYRIGHT
  !define COPYRIGHT "Copyright (C) 2026 Brindle Works. All rights reserved."
!endif

!define PRODUCT "Nimbrel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
UninstallCaption "${PRODUCT} ${VERSION} Uninstall"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUT}"
SetCompressor /SOLID lzma
; Per user: no administrator is needed, and the folder offered is one the user can write.
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\${PRODUCT}"
; An upgrade goes where the earlier install is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"'
!endif

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "../resources/win32/nimbrel.ico"
!define MUI_UNICON "../resources/win32/nimbrel.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "welcome.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "welcome.bmp"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "header.bmp"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Setup will install ${PRODUCT} ${VERSION}, the diagnostics tool for ACCPAC workstations, for you alone: no administrator is needed.$\r$\n$\r$\nAn earlier ${PRODUCT} is upgraded in its own folder; its settings (Nimbrel.ini) and saved logs stay.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_RUN "$INSTDIR\nimbrel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Nimbrel"

!define KEPT_TEXT "Your saved logs (the Logs folder) and your settings (Nimbrel.ini) are kept."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be uninstalled from the following folder. ${KEPT_TEXT} Click Uninstall to start the uninstallation."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} has been uninstalled from your computer.$\r$\n$\r$\n${KEPT_TEXT} They stay in the folder ${PRODUCT} was installed in; delete them yourself when you no longer need them.$\r$\n$\r$\nClick Finish to close Setup."
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

; Adds the size in bytes of one installed file to $0.
!macro AddFileSize NAME
  ${GetSize} "$INSTDIR" "/M=${NAME} /S=0B /G=0" $1 $2 $3
  IntOp $0 $0 + $1
!macroend

; The two architectures' programs, each a hidden section of its own: .onInit keeps the one this Windows
; runs, so that the folder page's "Space required" counts only what is installed.
; The progress page's status line says what is being done in words that fit it; each file and folder, with
; its full path, goes to the list below, which scrolls.
!macro StatusLine TEXT
  SetDetailsPrint textonly
  DetailPrint "${TEXT}"
  SetDetailsPrint listonly
!macroend

Section "-Programs64" SEC_PROGRAMS64
  !insertmacro StatusLine "Installing the programs..."
  SetOutPath "$INSTDIR"
  File "${FILES64}/nimbrel.exe"
  File "${FILES64}/nimbrel-report.exe"
SectionEnd

Section "-Programs32" SEC_PROGRAMS32
  !insertmacro StatusLine "Installing the programs..."
  SetOutPath "$INSTDIR"
  File "${FILES32}/nimbrel.exe"
  File "${FILES32}/nimbrel-report.exe"
SectionEnd

Function .onInit
  ${If} ${RunningX64}
    !insertmacro UnselectSection ${SEC_PROGRAMS32}
  ${Else}
    !insertmacro UnselectSection ${SEC_PROGRAMS64}
  ${EndIf}
FunctionEnd

Section "-Program"
  SetShellVarContext current
  !insertmacro StatusLine "Installing the help and the Start-menu entry..."
  SetOutPath "$INSTDIR"
  File "${HELP}/Nimbrel.chm"
  ; The help page of earlier versions; the program opens the compiled help now.
  Delete "$INSTDIR\Nimbrel.html"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\nimbrel.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"

  ; What Add/Remove Programs shows: the program's files, in KiB, not the user's logs.
  StrCpy $0 0
  !insertmacro AddFileSize "nimbrel.exe"
  !insertmacro AddFileSize "nimbrel-report.exe"
  !insertmacro AddFileSize "Nimbrel.chm"
  !insertmacro AddFileSize "Uninstall.exe"
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
  !insertmacro StatusLine "Registering ${PRODUCT} with Add/Remove Programs..."
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nimbrel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The day of this install or upgrade, as Add/Remove Programs reads it (yyyymmdd).
  ${GetTime} "" "L" $1 $2 $3 $4 $5 $6 $7
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallDate" "$3$2$1"
!ifdef SUPPORT_URL
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${SUPPORT_URL}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${SUPPORT_URL}"
!endif
  !insertmacro StatusLine "Completed"
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro StatusLine "Removing the programs..."
  Delete "$INSTDIR\nimbrel.exe"
  Delete "$INSTDIR\nimbrel-report.exe"
  Delete "$INSTDIR\Nimbrel.chm"
  Delete "$INSTDIR\Nimbrel.html"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The Logs folder and Nimbrel.ini are the user's: the folder goes only when nothing else is in it.
  RMDir "$INSTDIR"
  SetDetailsPrint both
  DetailPrint "${KEPT_TEXT}"
SectionEnd
