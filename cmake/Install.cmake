# The installation of the client on a Linux PC and its Debian package.
#
#   <prefix>/lib/pravik/        the programs and the read-only program-folder files,
#                               with pravik-install.ini marking the folder as installed
#   <prefix>/bin/pravik         -> ../lib/pravik/prjPractice
#   <prefix>/bin/pravik-admin   -> ../lib/pravik/pravik-admin
#   <prefix>/share/applications/pravik.desktop   the KelTamry-EXERCISE:// handler
#   <prefix>/share/pravik/register-scheme.sh     registers it with the desktop
#   <prefix>/share/doc/pravik/  README.md, REGISTER-SOFTWARE.md
#
# Each user works in a program folder of their own inside their prefix, mirrored from
# <prefix>/lib/pravik at the first start; the machine's registrations of the operation
# software live in the machine prefix (/var/lib/pravik for the prefix /usr, else
# <prefix>/var/lib/pravik), written by pravik-admin.
set(PRAVIK_LIBEXEC lib/pravik)

install(TARGETS prjPractice EnvironCheckClient.exe scoring_engine pravik-admin
        RUNTIME DESTINATION ${PRAVIK_LIBEXEC})
# Config.ini and checksoft.ini of the build folder name the local practice site; the
# installed copies name no site (the administrator sets the school's once, with
# pravik-admin site): they are written by the code below.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/bin/ DESTINATION ${PRAVIK_LIBEXEC}
        PATTERN Config.ini EXCLUDE PATTERN checksoft.ini EXCLUDE)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/register-scheme.sh DESTINATION share/pravik)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/REGISTER-SOFTWARE.md
        DESTINATION share/doc/pravik)

# What depends on the prefix of the installation is written when it is installed, so
# that an installation into another prefix (cmake --install --prefix) is whole too.
install(CODE "set(PRAVIK_DESKTOP_IN \"${PROJECT_SOURCE_DIR}/packaging/pravik.desktop.in\")")
install(CODE "set(PRAVIK_RESOURCES_BIN \"${PROJECT_SOURCE_DIR}/resources/bin\")")
install(CODE [[
  # Without the practice site: Config.ini's site keys empty, checksoft.ini's pages as
  # paths of the site ("/download").
  set(dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/pravik")
  file(READ "${PRAVIK_RESOURCES_BIN}/Config.ini" config)
  string(REGEX REPLACE "(^|\n)(WebUrl|URL_USER_LOGIN|Download)=[^\r\n]*" "\\1\\2=" config "${config}")
  file(READ "${PRAVIK_RESOURCES_BIN}/checksoft.ini" checksoft)
  string(REGEX REPLACE "=https?://(127\\.0\\.0\\.1|localhost)(:[0-9]+)?/" "=/" checksoft "${checksoft}")
  foreach(f "Config.ini" "checksoft.ini")
    message(STATUS "Installing: ${dest}/${f}")
  endforeach()
  file(WRITE "${dest}/Config.ini" "${config}")
  file(WRITE "${dest}/checksoft.ini" "${checksoft}")
]])
install(CODE [[
  set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(machine "/var/lib/pravik")
  else()
    set(machine "${CMAKE_INSTALL_PREFIX}/var/lib/pravik")
  endif()
  message(STATUS "Installing: ${root}/lib/pravik/pravik-install.ini")
  file(WRITE "${root}/lib/pravik/pravik-install.ini"
       "; This folder is an installed client: every user works in a program folder of\n"
       "; their own inside their prefix, made from these files.\n"
       "MachinePrefix=${machine}\n"
       "ProgramFolder=C:\\Program Files\\Pravik\n")
  file(MAKE_DIRECTORY "${root}/bin")
  foreach(pair "pravik:prjPractice" "pravik-admin:pravik-admin")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 link)
    list(GET pair 1 target)
    file(REMOVE "${root}/bin/${link}")
    file(CREATE_LINK "../lib/pravik/${target}" "${root}/bin/${link}" SYMBOLIC)
    message(STATUS "Installing: ${root}/bin/${link} -> ../lib/pravik/${target}")
  endforeach()
  set(PRAVIK_EXEC "${CMAKE_INSTALL_PREFIX}/bin/pravik")
  configure_file("${PRAVIK_DESKTOP_IN}" "${root}/share/applications/pravik.desktop" @ONLY)
  message(STATUS "Installing: ${root}/share/applications/pravik.desktop")
]])

# The Debian package (./build.sh package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pravik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pravik developers <pravik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Exercise client of the Tamry IT-practice website")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The browser starts it with a KelTamry-EXERCISE:// address; it fetches the\nexercise, prepares a working area, starts the operation software or its own\nsimulated Windows dialogs, and uploads the score. pravik-admin registers the\noffice, image, browser and mail programs of the PC.")
# The shared libraries of the programs (Qt 6 with the SQLite driver that reads the
# browser's history, libzip, libcurl), the font of the Chinese texts, Qt's own Chinese
# translations (the buttons of message boxes and the edit menus; Debian keeps them in
# step with the Qt libraries), and what registers the addresses with the desktop and
# opens pages and folders (xdg-utils, desktop-file-utils).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libqt6core6 (>= 6.2), libqt6gui6 (>= 6.2), libqt6widgets6 (>= 6.2), libqt6network6 (>= 6.2), libqt6xml6 (>= 6.2), libqt6sql6 (>= 6.2), libqt6sql6-sqlite, qt6-qpa-plugins, qt6-translations-l10n, libzip4 | libzip5, libcurl4 | libcurl4t64, fonts-wqy-microhei | fonts-noto-cjk, xdg-utils, desktop-file-utils")
# The office programs of the office questions, in the students' language (the Chinese
# interface and its help), and the free fonts that the fonts questions name are made of
# (pravik-admin, OfficeFonts.h).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libreoffice-writer, libreoffice-calc, libreoffice-impress, python3-uno, chromium, libreoffice-l10n-zh-cn, libreoffice-help-zh-cn, fonts-noto-cjk, fonts-arphic-ukai, fonts-arphic-uming, fonts-crosextra-carlito, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/postinst;${PROJECT_SOURCE_DIR}/packaging/prerm;${PROJECT_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
