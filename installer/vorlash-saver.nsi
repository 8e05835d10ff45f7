; The Windows installer of the saver, built by scripts/build-installer:
;   makensis -DSCR32=<i686 vorlash.scr> -DSCR64=<x86_64 vorlash.scr>
;            -DVERSION=<x.y> -DOUTFILE=<setup.exe> [-DICON=<vorlash.ico>] vorlash-saver.nsi
; It puts the .scr that fits the system into the system folder (the 64-bit
; one into the real System32 of 64-bit Windows, past the folder redirection
; a 32-bit installer is under), offers to make it the current screen saver,
; and registers an uninstaller with the installed programs. /S runs it
; silently, answering yes to the offer.
;
; The .scr has to be in the system folder: that is where the display
; settings look for screen savers. The only thing the user could place is
; the uninstaller, so there is no folder page; the uninstaller's folder is
; remembered (InstallDirRegKey) and used again, and /D= still moves it.
;
; Exit codes: 0 installed; 3010 installed, but the saver was in use and
; its file is replaced at the next start of Windows; 2 nothing could be
; installed (a message says why); 1 cancelled. The uninstaller answers 3010
; when the file in use goes at the next start (its own code shows when it
; runs in place: uninstall.exe _?=<its folder>).

!ifndef SCR32 | SCR64 | VERSION | OUTFILE
  !error "define SCR32, SCR64, VERSION and OUTFILE"
!endif
!ifndef ICON
  !define ICON "${__FILEDIR__}/../resources/vorlash.ico"
!endif

; ANSI, so that the installer itself runs on Windows 98 and ME.
Unicode false
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include MUI2.nsh
!include Sections.nsh
!include WinVer.nsh
!include x64.nsh

!define PRODUCT "Vorlash Saver"
!define MAKER "Kelm"
!define SAVER_KEY "Software\Kelm\Vorlash Saver"
; The installer's own record on the machine, in the 32-bit view where
; InstallDirRegKey reads it.
!define SETUP_KEY "Software\Kelm\Vorlash Saver"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlash Saver"
!define DESKTOP_KEY "Control Panel\Desktop"
; The new copy waits under this name while the old one is in use.
!define PENDING_NAME "vorlash.scr.new"
; ERROR_SUCCESS_REBOOT_REQUIRED, what Windows' own installer answers.
!define EXIT_RESTART_NEEDED 3010

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; On 32-bit Windows the same folder as $PROGRAMFILES.
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${SETUP_KEY}" "InstallDir"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${MAKER}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${MAKER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Setup will install ${PRODUCT} ${VERSION}, a kaleidoscope screen saver.$\r$\n$\r$\nThe screen saver goes into the Windows system folder, where the display settings list screen savers; its uninstaller goes into $INSTDIR.$\r$\n$\r$\nClick Install to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
; Offers to restart Windows when the old saver was in use; later is the
; default, as the old saver works on until then and a restart now could
; cost the user unsaved work elsewhere.
!define MUI_FINISHPAGE_REBOOTLATER_DEFAULT
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed: the screen saver from the system folder $SYSDIR, and its uninstaller from the folder below. Click Uninstall to continue."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_REBOOTLATER_DEFAULT
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

; 64-bit Windows: the real System32 and the 64-bit registry view.
!macro NativeView
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
    SetRegView 64
  ${EndIf}
!macroend

!macro Fail TEXT
  DetailPrint "${TEXT}"
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  SetErrorLevel 2
  Abort
!macroend

; Writes the new .scr beside the old one, then puts it in place: at once
; when the old one can go, else at the next start of Windows (the saver is
; running: a preview in the display settings holds its file open). Fails
; the installation when neither can be done, rather than keep the old file
; and say all went well.
!macro PlaceSaver SOURCE
  !insertmacro NativeView
  SetOutPath "$SYSDIR"
  SetOverwrite try
  ClearErrors
  File "/oname=${PENDING_NAME}" "${SOURCE}"
  SetOverwrite on
  ${If} ${Errors}
    !insertmacro Fail "Setup cannot write to the system folder $SYSDIR. Nothing was changed."
  ${EndIf}
  Delete "$SYSDIR\vorlash.scr"
  ${IfNot} ${FileExists} "$SYSDIR\vorlash.scr"
    ClearErrors
    Rename "$SYSDIR\${PENDING_NAME}" "$SYSDIR\vorlash.scr"
    ${If} ${Errors}
      Delete "$SYSDIR\${PENDING_NAME}"
      !insertmacro Fail "Setup cannot put the screen saver into $SYSDIR; it is not installed. Run Setup again."
    ${EndIf}
  ${Else}
    ClearErrors
    Rename /REBOOTOK "$SYSDIR\${PENDING_NAME}" "$SYSDIR\vorlash.scr"
    ${If} ${Errors}
      Delete "$SYSDIR\${PENDING_NAME}"
      !insertmacro Fail "The screen saver is in use and cannot be replaced. Close the display settings and any running screen saver, and run Setup again."
    ${EndIf}
    DetailPrint "The old screen saver is in use; the new one replaces it when Windows restarts."
    MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} is in use (in the display settings' preview, or running). The new version takes its place when Windows restarts." /SD IDOK
    SetRebootFlag true
  ${EndIf}
!macroend

; Only the build that fits the system is installed, and only its size
; counts; .onInit leaves the other one out.
Section "-32-bit screen saver" SecScr32
  !insertmacro PlaceSaver "${SCR32}"
SectionEnd

Section "-64-bit screen saver" SecScr64
  !insertmacro PlaceSaver "${SCR64}"
SectionEnd

Section "-registration"
  ; A previous installation's uninstaller elsewhere (an earlier /D=, or a
  ; setup that did not remember its folder) goes, so that one uninstaller
  ; is left.
  SetRegView 32
  ReadRegStr $1 HKLM "${SETUP_KEY}" "InstallDir"
  !insertmacro NativeView
  ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 == ""
    StrCpy $1 $2
  ${EndIf}
  ${If} $1 != ""
  ${AndIf} $1 != $INSTDIR
  ${AndIf} ${FileExists} "$1\uninstall.exe"
    DetailPrint "Removing the uninstaller of the earlier installation in $1"
    Delete "$1\uninstall.exe"
    RMDir "$1"
  ${EndIf}

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetRegView 32
  WriteRegStr HKLM "${SETUP_KEY}" "InstallDir" "$INSTDIR"
  !insertmacro NativeView

  ; Kilobytes on disk: the one .scr and the uninstaller.
  ${If} ${RunningX64}
    SectionGetSize ${SecScr64} $3
  ${Else}
    SectionGetSize ${SecScr32} $3
  ${EndIf}
  FileOpen $4 "$INSTDIR\uninstall.exe" r
  FileSeek $4 0 END $5
  FileClose $4
  IntOp $5 $5 + 1023
  IntOp $5 $5 / 1024
  IntOp $3 $3 + $5

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\vorlash.scr"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  MessageBox MB_YESNO|MB_ICONQUESTION "Make ${PRODUCT} the current screen saver?" \
    /SD IDYES IDNO done
    ; The NT family reads the user's registry; 95/98/ME read system.ini.
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\vorlash.scr"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    ${IfNot} ${IsNT}
      WriteINIStr "$WINDIR\system.ini" "boot" "SCRNSAVE.EXE" "$SYSDIR\vorlash.scr"
    ${EndIf}
    ; SPI_SETSCREENSAVEACTIVE, written and announced.
    System::Call 'user32::SystemParametersInfoA(i 17, i 1, i 0, i 3)'
  done:
SectionEnd

Function .onInit
  ${If} ${RunningX64}
    !insertmacro UnselectSection ${SecScr32}
  ${Else}
    !insertmacro UnselectSection ${SecScr64}
  ${EndIf}
FunctionEnd

Function .onInstSuccess
  ${If} ${RebootFlag}
    SetErrorLevel ${EXIT_RESTART_NEEDED}
  ${EndIf}
FunctionEnd

; Whether a screen-saver setting names the saver's file: the path as
; written, or its short form (what the display settings of 95/98 write).
; $0: the setting; $R0, $R1: the file's long and short paths. Answers in $0
; ("1" or "").
Function un.NamesSaver
  ${If} $0 == ""
    Return
  ${EndIf}
  ${If} $0 == $R0
  ${OrIf} $0 == $R1
    StrCpy $0 "1"
    Return
  ${EndIf}
  GetFullPathName /SHORT $1 $0
  ${If} $1 != ""
  ${AndIf} $1 == $R1
    StrCpy $0 "1"
    Return
  ${EndIf}
  StrCpy $0 ""
FunctionEnd

Section "Uninstall"
  !insertmacro NativeView
  ; A current screen saver that no longer exists is none: the setting goes
  ; while the file can still be named, and only when it names this one.
  StrCpy $R0 "$SYSDIR\vorlash.scr"
  GetFullPathName /SHORT $R1 $R0
  StrCpy $R2 ""
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  Call un.NamesSaver
  ${If} $0 == "1"
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    StrCpy $R2 "1"
  ${EndIf}
  ${IfNot} ${IsNT}
    ReadINIStr $0 "$WINDIR\system.ini" "boot" "SCRNSAVE.EXE"
    Call un.NamesSaver
    ${If} $0 == "1"
      DeleteINIStr "$WINDIR\system.ini" "boot" "SCRNSAVE.EXE"
      StrCpy $R2 "1"
    ${EndIf}
  ${EndIf}
  ${If} $R2 == "1"
    DetailPrint "${PRODUCT} is no longer the current screen saver"
    ; SPI_SETSCREENSAVEACTIVE off, written and announced.
    System::Call 'user32::SystemParametersInfoA(i 17, i 0, i 0, i 3)'
  ${EndIf}

  ; A saver still running (a preview in the display settings) holds its file
  ; open: it then goes at the next start of the system, not never. A new
  ; copy still waiting for that start goes with it.
  Delete /REBOOTOK "$SYSDIR\vorlash.scr"
  Delete /REBOOTOK "$SYSDIR\${PENDING_NAME}"
  ; The saver's own settings go; the system's ("Password Delay", "Mouse
  ; Threshold") belong to every saver and stay.
  DeleteRegKey HKCU "${SAVER_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Kelm"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  SetRegView 32
  DeleteRegKey HKLM "${SETUP_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Kelm"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ${If} ${RebootFlag}
    DetailPrint "${PRODUCT} is in use; its file is removed when Windows restarts."
    MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} is in use (in the display settings' preview, or running). Its file is removed when Windows restarts." /SD IDOK
    SetRebootFlag true
  ${EndIf}
SectionEnd

Function un.onUninstSuccess
  ${If} ${RebootFlag}
    SetErrorLevel ${EXIT_RESTART_NEEDED}
  ${EndIf}
FunctionEnd
