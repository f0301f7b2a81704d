# Builds the web application with Vite and turns its output into the embedded asset table.
find_program(NPM npm REQUIRED)
set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(WEB_DIST ${CMAKE_BINARY_DIR}/web-dist)
set(DAFREL_ASSETS_CC ${CMAKE_BINARY_DIR}/generated/embedded_assets.cc)

file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS
  ${WEB_DIR}/*.ts ${WEB_DIR}/*.tsx ${WEB_DIR}/*.css ${WEB_DIR}/*.html ${WEB_DIR}/public/*)
list(FILTER WEB_SOURCES EXCLUDE REGEX "/node_modules/|\\.test\\.tsx?$|/e2e/")

# The script installs only what scripts/setup.sh has not: several build folders share
# web/node_modules, and a new build folder must not install the packages a second time.
add_custom_command(
  OUTPUT ${WEB_DIR}/node_modules/.package-lock.json
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/install-web-packages.sh
  DEPENDS ${WEB_DIR}/package-lock.json ${CMAKE_SOURCE_DIR}/scripts/install-web-packages.sh
  COMMENT "Checking the web application's pinned packages")

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/web-dist.stamp
  COMMAND ${NPM} run build -- --outDir ${WEB_DIST} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/web-dist.stamp
  DEPENDS ${WEB_SOURCES} ${WEB_DIR}/package.json ${WEB_DIR}/vite.config.ts
          ${WEB_DIR}/node_modules/.package-lock.json
  WORKING_DIRECTORY ${WEB_DIR}
  COMMENT "Building the web application")

add_executable(embed_assets tools/embed_assets.cc)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI)

add_custom_command(
  OUTPUT ${DAFREL_ASSETS_CC}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embed_assets ${WEB_DIST} ${DAFREL_ASSETS_CC}
  DEPENDS ${CMAKE_BINARY_DIR}/web-dist.stamp embed_assets
  COMMENT "Compressing the web build into the asset table")
