# The calculator's resources: the skins and the program icon, painted at build
# time by skin-painter, and the string table. Included by shell/ for Velmo.
set(_velmo_artwork ${PROJECT_BINARY_DIR}/artwork)
velmo_resources(Velmo
  BITMAP 104 ${_velmo_artwork}/104.bmp
  BITMAP 141 ${_velmo_artwork}/141.bmp
  BITMAP 148 ${_velmo_artwork}/148.bmp
  BITMAP 143 ${_velmo_artwork}/143.bmp
  BITMAP 142 ${_velmo_artwork}/142.bmp
  BITMAP 149 ${_velmo_artwork}/149.bmp
  ICON 101 ${_velmo_artwork}/101-32.bmp
  STRINGS ${CMAKE_CURRENT_LIST_DIR}/strings.txt
  DEPENDS skin-artwork)
