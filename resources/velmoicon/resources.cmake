# The launcher's resources, painted at build time by skin-painter: the class
# icon (101), the notification icon (102, the program icon at 16 x 16) and the
# icon window's picture (103).
function(velmo_launcher_resources target)
  set(artwork ${PROJECT_BINARY_DIR}/artwork)
  velmo_resources(${target}
    ICON 101 ${artwork}/101-32.bmp
    ICON 102 ${artwork}/101-16.bmp
    BITMAP 103 ${artwork}/103.bmp
    DEPENDS skin-artwork)
endfunction()
