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
