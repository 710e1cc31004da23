# The calculator's resources: the skins, the program icon and the tax page's
# coins, painted at build time by skin-painter, the string table, and the
# settings page's menu bar and its menu. Compiled into Velmo, and into the tests
# that run its main window in their own process.
function(velmo_calculator_resources target)
  set(artwork ${PROJECT_BINARY_DIR}/artwork)
  velmo_resources(${target}
    BITMAP 104 ${artwork}/104.bmp
    BITMAP 141 ${artwork}/141.bmp
    BITMAP 148 ${artwork}/148.bmp
    BITMAP 143 ${artwork}/143.bmp
    BITMAP 142 ${artwork}/142.bmp
    BITMAP 149 ${artwork}/149.bmp
    ICON 101 ${artwork}/101-32.bmp
    BITMAP 169 ${artwork}/169.bmp
    BITMAP 170 ${artwork}/170.bmp
    STRINGS ${PROJECT_SOURCE_DIR}/resources/velmo/strings.txt
    DIALOG 165 ${PROJECT_SOURCE_DIR}/resources/velmo/dialog_165_currency_picker.txt
    MENU 102 ${PROJECT_SOURCE_DIR}/resources/velmo/settings_menu.txt
    MENUBAR 102 ${PROJECT_SOURCE_DIR}/resources/velmo/settings_menu_bar.txt
    DEPENDS skin-artwork)
endfunction()
