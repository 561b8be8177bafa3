/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

#include "abstract_plugin_instance.h"

namespace quorvin::marnic {

class AudioPluginWindow;

// A hosted external plug-in (VST3, LV2) behind the common instance interface.
class AudioPluginInstance : public AbstractPluginInstance, private juce::AudioProcessorListener {
public:
    // The plug-in's own planar buffers, sized on the main thread so that the
    // audio thread only ever shrinks and regrows them within their allocation.
    class ActiveBuffers {
    public:
        ActiveBuffers(int numChannels, int numSamples);

        void ReadFrom(const float* buffer, int numChannels, int numFrames);
        void WriteTo(float* buffer, int numChannels, int numFrames) const;
        juce::AudioBuffer<float>& GetAudioBuffer() { return audioBuffer_; }
        juce::MidiBuffer& GetMidiBuffer() { return midiBuffer_; }
        int GetMaximumBlockSize() const { return maximumBlockSize_; }

    private:
        int maximumBlockSize_;
        juce::AudioBuffer<float> audioBuffer_;
        juce::MidiBuffer midiBuffer_;  // stays empty: effects only
    };

    // The plug-in's editor component, embedded into a window of its own.
    class ActiveEditor : private juce::ComponentListener {
    public:
        // Null when the plug-in has no editor or it cannot be shown here.
        static std::unique_ptr<ActiveEditor> CreateActiveEditor(AudioPluginInstance& instance);
        ~ActiveEditor() override;
        ActiveEditor(const ActiveEditor&) = delete;
        ActiveEditor& operator=(const ActiveEditor&) = delete;

        void UpdateSize();
        AudioPluginWindow& GetWindow() { return *window_; }
        juce::AudioProcessorEditor& GetEditor() { return *editor_; }

    private:
        ActiveEditor(AudioPluginInstance& instance, std::unique_ptr<AudioPluginWindow> window,
                     std::unique_ptr<juce::AudioProcessorEditor> editor);
        void componentMovedOrResized(juce::Component& component, bool wasMoved,
                                     bool wasResized) override;

        AudioPluginInstance& instance_;
        std::unique_ptr<AudioPluginWindow> window_;
        std::unique_ptr<juce::AudioProcessorEditor> editor_;
    };

    explicit AudioPluginInstance(std::unique_ptr<juce::AudioPluginInstance> processor);
    ~AudioPluginInstance() override;
    AudioPluginInstance(const AudioPluginInstance&) = delete;
    AudioPluginInstance& operator=(const AudioPluginInstance&) = delete;

    std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
    std::vector<uint8_t> GetPluginState() const override;
    void SetPluginState(const std::vector<uint8_t>& state) override;
    bool HasPluginStateChanged() const override { return stateChanged_.load(); }
    void ResetPluginStateChangeFlag() override { stateChanged_.store(false); }

    bool IsShowingEditor() override;
    void ShowEditor() override;
    void CloseEditor() override;
    // Destroys an editor whose window the user closed.
    void CloseEditorRetrospectively();
    // Called from the window's close event; the editor goes at the next main-loop check.
    void MarkEditorAsNeedsToBeClosedRetrospectively() { editorClosedByUser_ = true; }

    void Prepare(double sampleRate, int numChannels, int maximumBlockSize) override;
    void Process(float* buffer, int numChannels, int numFrames) override;
    void Reset() override;
    int GetLatencySamples() const override;
    void Release() override;

    juce::AudioPluginInstance* GetProcessor() const { return processor_.get(); }
    ActiveEditor* GetActiveEditor() const { return activeEditor_.get(); }

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {
        stateChanged_.store(true);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {
        stateChanged_.store(true);
    }

    std::unique_ptr<juce::AudioPluginInstance> processor_;
    std::atomic<bool> stateChanged_{false};
    std::unique_ptr<ActiveEditor> activeEditor_;
    bool editorClosedByUser_ = false;
    std::unique_ptr<ActiveBuffers> activeBuffers_;
};

}  // namespace quorvin::marnic
