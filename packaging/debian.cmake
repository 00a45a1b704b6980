# The Debian package korvane_<version>_<arch>.deb, built by `make package` (cpack -G DEB).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Seed db452986 maintainers <maintainers@users.noreply.c-seed-db452986.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workbench for numerical interpolation and least-squares curve fitting")
# The extended description (dpkg indents it; an empty line separates paragraphs).
set(CPACK_PACKAGE_DESCRIPTION
    "Korvane turns a table of sampled values into an interpolating polynomial, a
cubic spline or a least-squares fit: the worked solution, the result formula,
its value at an x of your choice and a plot. Methods: linear, parabolic,
piecewise linear and parabolic, Lagrange, Newton divided differences, Newton
forward and backward, Hermite, four cubic-spline variants and least-squares
polynomial fitting. The user interface is in Simplified Chinese.

The command-line tool korvane-cli runs every method without a window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korvane.example.org/")
# Library dependencies come from the binaries (dpkg-shlibdeps); the tune's soundfont, the CJK fonts,
# the help viewer and Qt's Chinese texts are what the program uses at run time without linking them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt SVG, which the program's SVG plugins link (dpkg-shlibdeps finds it there too) and whose image
# plugin Qt's own image reader loads.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fluid-soundfont-gm, fonts-noto-cjk, xchm, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
