# JUCE modules are interface libraries whose sources compile into whichever target links them.
# To compile JUCE once, a static library links the modules privately and every consumer takes
# its headers and module settings from that library instead of linking the modules again.
function(halvane2_use_juce_library consumer library)
    target_link_libraries(${consumer} PRIVATE ${library})
    target_include_directories(${consumer} PRIVATE
        $<TARGET_GENEX_EVAL:${library},$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>>)
    target_compile_definitions(${consumer} PRIVATE
        $<FILTER:$<TARGET_GENEX_EVAL:${library},$<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>>,EXCLUDE,JUCE_SHARED_CODE>)
endfunction()

# Settings every JUCE target of the project shares.
set(HALVANE2_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # Debian strips the bundled FLAC/Ogg sources without linking the system libraries.
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=0)

# JUCE's image decoders: Debian's JUCE leaves out its bundled libpng and libjpeg and uses the
# system's. For Windows they are static builds under HALVANE2_WINDOWS_DEPS, with MinGW's zlib.
if(WIN32)
    if(NOT TARGET halvane2_image_libraries)
        find_path(HALVANE2_JPEG_INCLUDE_DIR jpegint.h REQUIRED)
        find_library(HALVANE2_PNG_LIBRARY NAMES libpng16.a REQUIRED)
        find_library(HALVANE2_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
        find_library(HALVANE2_Z_LIBRARY NAMES libz.a REQUIRED)
        add_library(halvane2_image_libraries INTERFACE)
        target_include_directories(halvane2_image_libraries INTERFACE ${HALVANE2_JPEG_INCLUDE_DIR})
        target_link_libraries(halvane2_image_libraries INTERFACE
            ${HALVANE2_PNG_LIBRARY} ${HALVANE2_JPEG_LIBRARY} ${HALVANE2_Z_LIBRARY})
    endif()
    set(HALVANE2_IMAGE_LIBRARIES halvane2_image_libraries)
else()
    set(HALVANE2_IMAGE_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# The VST 2.4 layer (plugin/vst2) includes Debian's FST headers from /usr/include, which a cross
# build does not search: a copy of their one folder in the build tree stands in for it.
if(CMAKE_CROSSCOMPILING AND NOT HALVANE2_FST_INCLUDE_DIR)
    file(COPY /usr/include/pluginterfaces/fst DESTINATION ${CMAKE_BINARY_DIR}/fst/pluginterfaces)
    set(HALVANE2_FST_INCLUDE_DIR ${CMAKE_BINARY_DIR}/fst CACHE INTERNAL "")
endif()
