# The Debian package: cpack -G DEB in the build folder (the package test does that).
# Depends comes from the shared libraries the programs link (dpkg-shlibdeps), plus what
# they load without linking it.
set(CPACK_PACKAGE_NAME piriform)
set(CPACK_PACKAGE_VENDOR "The piriform developers")
set(CPACK_PACKAGE_CONTACT "The piriform developers <piriform@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive simulator of the olfactory cortex")
set(CPACK_PACKAGE_DESCRIPTION
    "piriform simulates the piriform (olfactory) cortex: a spiking network of\n"
    "12450 pyramidal cells and interneurons driven by 22500 mitral cells that\n"
    "respond to odors. Nine plot windows show the activity live while the model\n"
    "runs, steered with buttons, sliders and dialogs; plot data can be saved as\n"
    "text and plots printed. piriform-batch runs the same model headless for\n"
    "scripted, reproducible experiments.")
if(PIRIFORM_PYTHON)
    list(APPEND CPACK_PACKAGE_DESCRIPTION "\n"
        "The Python module piriform runs the network in the interpreter, with the\n"
        "results as numpy arrays.")
endif()
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)  # a package ships its programs without debugging symbols
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# "Helvetica" is drawn with a metric-compatible face (Nimbus Sans), found through fontconfig;
# on a Wayland desktop without X, Qt loads its Wayland platform.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35, qt6-wayland")
# The Python module is built for one interpreter version and hands out numpy arrays.
if(PIRIFORM_PYTHON)
    math(EXPR _next_minor "${Python_VERSION_MINOR} + 1")
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
        ", python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}~)"
        ", python3 (<< ${Python_VERSION_MAJOR}.${_next_minor}), python3-numpy")
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# Packing and installing take what the build made and never build: the package test
# runs cpack while other tests run, and a rebuild then (after any edit, the version
# header changes) would replace programs under their feet. Build first, then pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

include(CPack)
