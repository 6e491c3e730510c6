// halvane2-host: loads a built plug-in binary and describes it, renders audio through it, or
// saves and restores its state. Run without arguments for usage.
#include "EditorSession.h"
#include "PictureCompare.h"
#include "PluginHost.h"
#include "WineDisplay.h"
#include "WindowManagerAtoms.h"

#include <iostream>
#include <tuple>

namespace
{
using namespace halvane2host;

const char* usage = R"(usage:
  halvane2-host info <plugin>
  halvane2-host render <plugin> --output out.wav [--input in.wav | --signal demo|impulse|noise|sine|silence]
                [--seconds 2] [--tail 3] [--rate 48000] [--block 512] [--layout stereo|mono|mono-stereo]
                [--preset file.zelpreset] [--state state.bin] [--set ID=normalised]... [--text ID=text]...
  halvane2-host save-state <plugin> --output state.bin [--preset ...] [--set ...] [--text ...]
  halvane2-host restore-state <plugin> --input state.bin [--output state.bin]
  halvane2-host compare a.wav b.wav [--max-steps 0]
  halvane2-host compare-pictures a.png b.png [--threshold 40] [--max-share 0.005] name=x,y,w,h...
  halvane2-host editor <plugin> [--state ...] [--preset ...] [--set ...] [--text ...] [--automate ID=normalised]...
                [--size WxH]... [--reopen] [--hold 0.5] [--shot-command "cmd {stage} {width} {height}"]
                [--go-on-file file] [--output state.bin]
)";

// Every path option is resolved against the working directory, and any option left out keeps the
// default shown here, such as a 2 s demo signal with a 3 s tail at 48000 Hz in blocks of 512.
struct Options
{
    juce::String command;
    juce::File plugin, input, output, preset, state;
    juce::String signal = "demo", layout = "stereo";
    double seconds = 2.0, tail = 3.0, rate = 48000.0;
    int block = 512;
    juce::StringArray sets, texts;
    EditorSessionOptions editor;
};

// The first argument is the command and the second the plug-in path. After those, every option
// takes one value except --reopen. An unknown option, an option with no value after it, or a size
// parseSize rejects makes the whole parse fail.
bool parse (const juce::StringArray& args, Options& o)
{
    if (args.size() < 2)
        return false;

    o.command = args[0];
    o.plugin = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

    for (int i = 2; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "--reopen")
        {
            o.editor.reopen = true;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        // Consumes the option's value. The value is also resolved as a file, which only the path
        // options use.
        const auto v = args[++i];
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (v);

        if (a == "--input") o.input = file;
        else if (a == "--output") o.output = file;
        else if (a == "--preset") o.preset = file;
        else if (a == "--state") o.state = file;
        else if (a == "--signal") o.signal = v;
        else if (a == "--layout") o.layout = v;
        else if (a == "--seconds") o.seconds = v.getDoubleValue();
        else if (a == "--tail") o.tail = v.getDoubleValue();
        else if (a == "--rate") o.rate = v.getDoubleValue();
        else if (a == "--block") o.block = v.getIntValue();
        else if (a == "--set") o.sets.add (v);
        else if (a == "--text") o.texts.add (v);
        else if (a == "--automate") o.editor.automation.add (v);
        else if (a == "--hold") o.editor.holdSeconds = v.getDoubleValue();
        else if (a == "--shot-command") o.editor.shotCommand = v;
        else if (a == "--go-on-file") o.editor.goOnFile = file;
        else if (a == "--size")
        {
            juce::Rectangle<int> size;
            if (! parseSize (v, size))
                return false;
            o.editor.sizes.add (size);
        }
        else return false;
    }

    // Rejects settings render cannot use, such as --rate 0, --block 0, or a negative --seconds or
    // --tail.
    return o.rate > 0.0 && o.block > 0 && o.seconds >= 0.0 && o.tail >= 0.0;
}

// Applies settings in a fixed order: saved state, then preset, then each --set, then each --text.
// A later setting overrides an earlier one on the same parameter.
bool applySettings (juce::AudioPluginInstance& plugin, const Options& o)
{
    if (o.state != juce::File())
    {
        juce::MemoryBlock block;
        if (! o.state.loadFileAsData (block))
            return false;
        if (! restoreState (plugin, block))
        {
            std::cerr << "refused " << o.state.getFullPathName() << ": shorter than its counts\n";
            return false;
        }
        std::cout << "restored state from " << o.state.getFullPathName() << "\n";
    }

    if (o.preset != juce::File())
    {
        if (! applyPresetDocument (plugin, o.preset))
            return false;
        std::cout << "applied preset " << o.preset.getFileNameWithoutExtension() << "\n";
    }

    // Each entry is split at its first '=', so "gain=0.5" sets the parameter gain to 0.5; the
    // first failure stops the rest.
    for (auto& s : o.sets)
        if (! setParameter (plugin, s.upToFirstOccurrenceOf ("=", false, false),
                            s.fromFirstOccurrenceOf ("=", false, false).getFloatValue()))
            return false;

    for (auto& s : o.texts)
        if (! setParameterFromText (plugin, s.upToFirstOccurrenceOf ("=", false, false),
                                    s.fromFirstOccurrenceOf ("=", false, false)))
            return false;

    return true;
}

void printParameters (juce::AudioPluginInstance& plugin)
{
    for (auto* p : plugin.getParameters())
        std::cout << "  " << p->getName (64) << ": " << p->getCurrentValueAsText() << "\n";
}

// Loads the plug-in at the requested rate and block size before any command runs. Returns 0 on
// success, 1 when the work itself fails, and 2 for a usage problem, on which main prints the usage
// text.
int run (const Options& o)
{
    juce::String error;
    auto plugin = loadPlugin (o.plugin, o.rate, o.block, error);

    if (plugin == nullptr)
    {
        std::cerr << "cannot load " << o.plugin.getFullPathName() << ": " << error << "\n";
        return 1;
    }

    if (o.command == "info")
    {
        std::cout << describePlugin (*plugin);
        return 0;
    }

    if (o.command == "render")
    {
        ChannelLayout layout;
        if (! ChannelLayout::fromName (o.layout, layout) || o.output == juce::File())
            return 2;
        if (! applySettings (*plugin, o))
            return 1;

        juce::AudioBuffer<float> input;
        // Starts as --rate, but readWav replaces it with the input file's own rate, so a WAV input
        // is rendered and written at its own rate.
        double rate = o.rate;

        if (o.input != juce::File())
        {
            if (! readWav (o.input, input, rate))
            {
                std::cerr << "cannot read " << o.input.getFullPathName() << "\n";
                return 1;
            }
            // Appends the tail as cleared samples after the input. For example, a 1 s input at
            // 48000 Hz with --tail 3 grows from 48000 to 192000 samples.
            input.setSize (input.getNumChannels(), input.getNumSamples() + (int) (o.tail * rate), true, true);
        }
        else if (! makeSignal (o.signal, rate, (int) ((o.seconds + o.tail) * rate), layout.input.size(), input))
        {
            std::cerr << "unknown signal " << o.signal << "\n";
            return 2;
        }

        auto output = render (*plugin, input, layout, rate, o.block);

        // A buffer with no channels is how render reports a refused layout.
        if (output.getNumChannels() == 0)
        {
            std::cerr << "the plug-in refuses the layout " << layout.name << "\n";
            return 1;
        }
        if (! writeWav (o.output, output, rate))
        {
            std::cerr << "cannot write " << o.output.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "rendered " << output.getNumSamples() << " samples (" << output.getNumSamples() / rate
                  << " s) at " << rate << " Hz, layout " << layout.name << ", blocks of " << o.block
                  << " through " << plugin->getName() << " (" << plugin->getPluginDescription().pluginFormatName
                  << ")\n";
        printParameters (*plugin);
        std::cout << "peak " << juce::Decibels::gainToDecibels (output.getMagnitude (0, output.getNumSamples()))
                  << " dBFS, written to " << o.output.getFullPathName() << "\n";
        return 0;
    }

    if (o.command == "save-state")
    {
        // A missing output or a setting that fails is answered with 2, so the usage is printed
        // too.
        if (o.output == juce::File() || ! applySettings (*plugin, o))
            return 2;
        juce::MemoryBlock block;
        plugin->getStateInformation (block);
        if (! o.output.replaceWithData (block.getData(), block.getSize()))
            return 1;
        std::cout << "saved " << block.getSize() << " bytes of state to " << o.output.getFullPathName() << "\n";
        printParameters (*plugin);
        return 0;
    }

    if (o.command == "editor")
    {
        if (! applySettings (*plugin, o))
            return 2;
        // Runs before the editor session so that the vertical-blank wait is replaced before any
        // window opens.
        if (serveVerticalBlanksUnderWine())
            std::cout << "display: Wine has no vertical blank; the host serves one at 60 Hz\n";
        const int result = runEditorSession (*plugin, o.editor, std::cout);
        // State is saved only after a session that returned 0, and only when --output was given.
        if (result == 0 && o.output != juce::File())
        {
            juce::MemoryBlock block;
            plugin->getStateInformation (block);
            if (! o.output.replaceWithData (block.getData(), block.getSize()))
                return 1;
            std::cout << "saved " << block.getSize() << " bytes of state to " << o.output.getFullPathName() << "\n";
        }
        return result;
    }

    if (o.command == "restore-state")
    {
        juce::MemoryBlock block;
        // With no --input, the default file does not load, and this returns 2.
        if (! o.input.loadFileAsData (block))
            return 2;
        if (! restoreState (*plugin, block))
        {
            std::cerr << "refused " << o.input.getFullPathName() << ": shorter than its counts\n";
            return 1;
        }
        std::cout << "restored " << block.getSize() << " bytes of state\n";
        printParameters (*plugin);
        // Saving the restored state again lets a caller compare it with the file it came from.
        if (o.output != juce::File())
        {
            juce::MemoryBlock again;
            plugin->getStateInformation (again);
            if (! o.output.replaceWithData (again.getData(), again.getSize()))
                return 1;
        }
        return 0;
    }

    return 2;
}
} // namespace

// Two renders (of two builds, say) agree when their channels and lengths match and no sample
// differs by more than maxSteps float steps at their peak.
int compare (const juce::StringArray& args)
{
    // Accepts exactly two file names, optionally followed by "--max-steps N" in that position and
    // nowhere else.
    if (args.size() != 3 && ! (args.size() == 5 && args[3] == "--max-steps"))
        return 2;

    const double maxSteps = args.size() == 5 ? args[4].getDoubleValue() : 0.0;
    juce::AudioBuffer<float> a, b;
    double rateA = 0.0, rateB = 0.0;

    // Pairs each name with pointers to its buffer and rate so that one loop reads both files.
    for (auto [name, buffer, rate] : { std::tuple (args[1], &a, &rateA), std::tuple (args[2], &b, &rateB) })
    {
        if (! readWav (juce::File::getCurrentWorkingDirectory().getChildFile (name), *buffer, *rate))
        {
            std::cerr << "cannot read " << name << "\n";
            return 1;
        }
    }

    AudioDifference difference;
    // A difference in sample rate is reported as a difference in shape, like a mismatch in
    // channels or length.
    if (! compareAudio (a, b, difference) || rateA != rateB)
    {
        std::cout << "different shapes: " << a.getNumChannels() << " x " << a.getNumSamples() << " at " << rateA
                  << " Hz against " << b.getNumChannels() << " x " << b.getNumSamples() << " at " << rateB << " Hz\n";
        return 1;
    }

    std::cout << "largest difference " << difference.largest << " (" << difference.steps
              << " float steps at the peak " << difference.peak << ") over " << a.getNumChannels() << " x "
              << a.getNumSamples() << " samples\n";
    // With the default limit of 0, only renders whose difference comes to zero float steps pass.
    return difference.steps <= maxSteps ? 0 : 1;
}

int main (int argc, char* argv[])
{
    // The editor command opens windows on bare X servers too (Xvfb in the checks).
    if (argc > 1 && juce::String (argv[1]) == "editor")
        halvane2test::createWindowManagerAtoms();
    // Created after the window manager atoms, and for every command, since loading a plug-in needs
    // JUCE initialised.
    juce::ScopedJuceInitialiser_GUI juce;
    Options options;

    // The compare commands take file names rather than a plug-in path and options, so they are
    // handled before parse.
    if (argc > 1 && juce::String (argv[1]) == "compare")
    {
        const int result = compare (juce::StringArray (argv + 1, argc - 1));
        if (result == 2)
            std::cerr << usage;
        return result;
    }

    if (argc > 1 && juce::String (argv[1]) == "compare-pictures")
    {
        const int result = comparePictures (juce::StringArray (argv + 1, argc - 1), std::cout);
        if (result == 2)
            std::cerr << usage;
        return result;
    }

    if (! parse (juce::StringArray (argv + 1, argc - 1), options))
    {
        std::cerr << usage;
        return 2;
    }

    const int result = run (options);
    if (result == 2)
        std::cerr << usage;
    return result;
}
