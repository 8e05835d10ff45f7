; The Windows installer of the saver, built by scripts/build-installer:
;   makensis -DSCR32=<i686 vorlash.scr> -DSCR64=<x86_64 vorlash.scr>
;            -DVERSION=<x.y> -DOUTFILE=<setup.exe> vorlash-saver.nsi
; It puts the .scr that fits the system into the system folder (the 64-bit
; one into the real System32 of 64-bit Windows, past the folder redirection
; a 32-bit installer is under), offers to make it the current screen saver,
; and registers an uninstaller with the installed programs. /S runs it
; silently, answering yes to the offer.

!ifndef SCR32 | SCR64 | VERSION | OUTFILE
  !error "define SCR32, SCR64, VERSION and OUTFILE"
!endif

; ANSI, so that the installer itself runs on Windows 98 and ME.
Unicode false
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include WinVer.nsh
!include x64.nsh

!define PRODUCT "Vorlash Saver"
!define MAKER "Kelm"
!define SAVER_KEY "Software\Kelm\Vorlash Saver"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlash Saver"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${MAKER}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${MAKER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; 64-bit Windows: the real System32 and the 64-bit registry view.
!macro NativeView
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
    SetRegView 64
  ${EndIf}
!macroend

Function .onInit
  ${If} ${RunningX64}
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${EndIf}
FunctionEnd

Section "Install"
  !insertmacro NativeView
  SetOutPath "$SYSDIR"
  ${If} ${RunningX64}
    File "/oname=vorlash.scr" "${SCR64}"
  ${Else}
    File "/oname=vorlash.scr" "${SCR32}"
  ${EndIf}

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\vorlash.scr"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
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

Section "Uninstall"
  !insertmacro NativeView
  ; A saver still running (a preview in the display settings) holds its file
  ; open: it then goes at the next start of the system, not never.
  Delete /REBOOTOK "$SYSDIR\vorlash.scr"
  ; The saver's own settings go; the system's ("Password Delay", "Mouse
  ; Threshold") belong to every saver and stay.
  DeleteRegKey HKCU "${SAVER_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Kelm"
  ; A current screen saver that no longer exists is none.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$SYSDIR\vorlash.scr"
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
