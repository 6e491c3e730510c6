// halvane2-preset-folder: saves the given settings as a user preset through the presets browser,
// into the folder the browser uses on this platform, and prints that folder and the file. It
// shows where a platform's build keeps user presets (on Windows, ProgramData, also under Wine).
// usage: halvane2-preset-folder "Preset Name" [tag=normalised ...]
#include "CPresetsView.h"
#include "Halvane2AudioProcessor.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: halvane2-preset-folder \"Preset Name\" [tag=normalised ...]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    Halvane2AudioProcessor processor;

    for (int i = 2; i < argc; ++i)
    {
        const juce::String setting (argv[i]);
        processor.setTaggedParameterNotifyingHost (setting.upToFirstOccurrenceOf ("=", false, false).getIntValue(),
                                                   setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
    }

    const juce::String name (argv[1]);
    const auto folder = CPresetsView::getDefaultUserPresetFolder();
    const auto file = folder.getChildFile (name + ".zelpreset");
    file.deleteFile();

    {
        // The browser makes the folder when it is missing, as it does when the user first opens it.
        CPresetsView browser (&processor);
        browser.saveUserPreset (name);
    }

    std::cout << "folder " << folder.getFullPathName() << "\n";
    if (! file.existsAsFile() || processor.getPresetName() != name)
    {
        std::cerr << "the browser did not save " << file.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "saved " << file.getFullPathName() << "\n";
    return 0;
}
