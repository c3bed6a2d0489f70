; The Windows installer: the plug-in DLL and the tray manager beside it, with README.txt and
; LICENSE.txt, in one folder the user picks (default under Program Files), and an uninstaller
; listed among the installed programs. Built by the target corvane_installer
; (packaging/windows/CMakeLists.txt):
;
;   makensis -DCONFIG=<build>/packaging/windows/installer_config.nsh -DOUTFILE=<setup.exe>
;            [-DVERSION=X.Y.Z] installer.nsi
;
; The installer takes /S (silent) and /D=<folder> (the last argument, unquoted, blanks and
; all). The uninstaller takes /S (silent; the settings stay) and /REMOVESETTINGS (the settings
; go too, as when "Remove my settings" is ticked).
;
; For an administrator everything is for all users: the entry under HKLM, the default folder
; in Program Files. Anyone else installs for themselves: the entry under HKCU, the default
; folder in their own application data. The presets the plug-in keeps under
; HKCU\Software\VESK\<plug-in id> are the user's: no install touches them, and the uninstaller
; removes them only when asked.

Unicode true
!include "${CONFIG}"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvaneHeadphones"
!define PRESET_KEY "Software\VESK\${PLUGIN_ID}"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT_NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel highest
SetCompressor /SOLID lzma
; The files keep the dates they were staged with (the release's date).
SetDateSave on
BrandingText "${PRODUCT_NAME} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT_NAME} ${VERSION} installer"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) ${PUBLISHER}, MIT licence"
VIAddVersionKey "OriginalFilename" "corvane-headphones-${VERSION}-win32-setup.exe"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "The program files are removed. Tick $\"Remove my settings$\" to remove the plug-in's settings from your registry as well; otherwise they stay for a later install."
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Ends a running tray manager, which keeps veduvuvu.exe open, so the files can be replaced or
; removed. A player that still has the plug-in loaded starts it again when it needs it.
!macro EndTrayManager
  ${If} ${FileExists} "$INSTDIR\veduvuvu.exe"
    DetailPrint "Ending the tray manager"
    ExecWait '"$INSTDIR\veduvuvu.exe" --exit'
  ${EndIf}
!macroend

Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
    ; Not the Program Files default, which needs an administrator: the user's earlier
    ; folder, else one in the user's own application data. A /D= folder stays as given.
    ${If} $INSTDIR == "$PROGRAMFILES\${PRODUCT_NAME}"
      ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
      ${If} $0 != ""
        StrCpy $INSTDIR $0
      ${Else}
        StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

; What is done with each shipped file (ForEachShippedFile, installer_config.nsh).
!macro InstallFile name
  File "${STAGE}/${name}"
!macroend
!macro RemoveFile name
  Delete "$INSTDIR\${name}"
!macroend
; $0 += the size in bytes of the file in $INSTDIR.
!macro AddFileSize name
  ClearErrors
  FileOpen $2 "$INSTDIR\${name}" r
  ${IfNot} ${Errors}
    FileSeek $2 0 END $3
    FileClose $2
    IntOp $0 $0 + $3
  ${EndIf}
!macroend

Section "${PRODUCT_NAME}" SecFiles
  SectionIn RO
  SetOutPath "$INSTDIR"
  !insertmacro EndTrayManager
  !insertmacro ForEachShippedFile InstallFile
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; SHCTX: HKLM for all users, HKCU for this user (.onInit).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veduvuvu.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KB, of the files this installer put there (not whatever else the folder holds).
  StrCpy $0 0
  !insertmacro ForEachShippedFile AddFileSize
  !insertmacro AddFileSize "${UNINSTALLER}"
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd


Section "un.Program files" UnSecFiles
  SectionIn RO
  !insertmacro EndTrayManager
  ; Only the files the installer put there: the folder may be one the user also keeps
  ; other things in, so it goes only when nothing else is left in it.
  !insertmacro ForEachShippedFile RemoveFile
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Remove my settings" UnSecSettings
  DetailPrint "Removing the settings under HKEY_CURRENT_USER\${PRESET_KEY}"
  DeleteRegKey HKCU "${PRESET_KEY}"
  DeleteRegKey /ifempty HKCU "Software\VESK"
SectionEnd

Function un.onInit
  ; The entry is where this copy's install wrote it: HKLM when it names this folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSecSettings}
  ${EndIf}
FunctionEnd
