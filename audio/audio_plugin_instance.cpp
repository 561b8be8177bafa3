// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_plugin_instance.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

#include "audio_plugin_description.h"
#include "audio_plugin_window.h"

namespace quorvin::marnic {

// ---- ActiveBuffers ----

AudioPluginInstance::ActiveBuffers::ActiveBuffers(int numChannels, int numSamples)
    : maximumBlockSize_(numSamples), audioBuffer_(numChannels, 0) {
    // Sized through setSize, not the constructor: JUCE's constructor reserves a
    // few bytes less than setSize later asks for the same length, so a block of
    // the full prepared length after a shorter one would reallocate on the audio thread.
    audioBuffer_.setSize(numChannels, numSamples, false, true, false);
}

void AudioPluginInstance::ActiveBuffers::ReadFrom(const float* buffer, int numChannels,
                                                  int numFrames) {
    const int length = audioBuffer_.getNumSamples();
    if (numFrames != length) {
        // Keeps the allocation when it is large enough: no allocation for blocks
        // up to the prepared maximum.
        audioBuffer_.setSize(audioBuffer_.getNumChannels(), numFrames, false, false, true);
    }
    const int channels = audioBuffer_.getNumChannels();
    for (int k = 0; k < channels; ++k) {
        // Extra plug-in inputs receive a copy of the last interleaved channel.
        const int source = std::min(k, numChannels - 1);
        float* destination = audioBuffer_.getWritePointer(k);
        for (int f = 0; f < numFrames; ++f)
            destination[f] = buffer[f * numChannels + source];
    }
}

void AudioPluginInstance::ActiveBuffers::WriteTo(float* buffer, int numChannels,
                                                 int numFrames) const {
    // A plug-in with fewer channels than the block leaves the block as it came.
    if (numChannels <= 0 || numFrames <= 0 || audioBuffer_.getNumChannels() < numChannels ||
        audioBuffer_.getNumSamples() < numFrames) {
        return;
    }
    for (int c = 0; c < numChannels; ++c) {
        const float* source = audioBuffer_.getReadPointer(c);
        for (int f = 0; f < numFrames; ++f)
            buffer[f * numChannels + c] = source[f];
    }
}

// ---- ActiveEditor ----

std::unique_ptr<AudioPluginInstance::ActiveEditor>
AudioPluginInstance::ActiveEditor::CreateActiveEditor(AudioPluginInstance& instance) {
    auto* processor = instance.GetProcessor();
    if (processor == nullptr)
        return nullptr;
    // The editor joins the Qt window through its X11 window id; other window
    // systems (offscreen, Wayland) have no such id to embed into.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        std::printf("[WARN] cannot embed the editor of '%s' on the '%s' platform\n",
                    processor->getName().toRawUTF8(),
                    QGuiApplication::platformName().toUtf8().constData());
        return nullptr;
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
    if (!editor)
        return nullptr;
    editor->setOpaque(true);
    const juce::String title = processor->getName();

    auto window = std::make_unique<AudioPluginWindow>();
    window->SetWindowWillCloseCallback(
        [&instance] { instance.MarkEditorAsNeedsToBeClosedRetrospectively(); });
    window->setTitle(QString::fromUtf8(title.toRawUTF8()));
    window->SetSize(editor->getWidth(), editor->getHeight());
    window->show();

    editor->setScaleFactor(static_cast<float>(window->devicePixelRatio()));
    editor->setVisible(true);
    editor->addToDesktop(0, reinterpret_cast<void*>(window->winId()));
    return std::unique_ptr<ActiveEditor>(
        new ActiveEditor(instance, std::move(window), std::move(editor)));
}

AudioPluginInstance::ActiveEditor::ActiveEditor(AudioPluginInstance& instance,
                                                std::unique_ptr<AudioPluginWindow> window,
                                                std::unique_ptr<juce::AudioProcessorEditor> editor)
    : instance_(instance), window_(std::move(window)), editor_(std::move(editor)) {
    UpdateSize();
    editor_->addComponentListener(this);
}

AudioPluginInstance::ActiveEditor::~ActiveEditor() {
    // Closing from here is not the user's doing: it must not mark a later editor as closed.
    window_->SetWindowWillCloseCallback({});
    window_->close();
    editor_->removeComponentListener(this);
    editor_->removeFromDesktop();
    if (auto* processor = instance_.GetProcessor())
        processor->editorBeingDeleted(editor_.get());
    editor_.reset();
    window_.reset();
}

void AudioPluginInstance::ActiveEditor::UpdateSize() {
    window_->SetSize(editor_->getWidth(), editor_->getHeight());
}

void AudioPluginInstance::ActiveEditor::componentMovedOrResized(juce::Component&, bool, bool) {
    UpdateSize();
}

// ---- AudioPluginInstance ----

AudioPluginInstance::AudioPluginInstance(std::unique_ptr<juce::AudioPluginInstance> processor)
    : processor_(std::move(processor)) {
    if (processor_)
        processor_->addListener(this);
}

AudioPluginInstance::~AudioPluginInstance() {
    if (processor_)
        processor_->removeListener(this);
    activeBuffers_.reset();
    activeEditor_.reset();
    processor_.reset();
}

std::shared_ptr<AbstractPluginDescription> AudioPluginInstance::GetPluginDescription() const {
    if (!processor_)
        return nullptr;
    return std::make_shared<AudioPluginDescription>(processor_->getPluginDescription());
}

std::vector<uint8_t> AudioPluginInstance::GetPluginState() const {
    if (!processor_)
        return {};
    juce::MemoryBlock block;
    processor_->getStateInformation(block);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(bytes, bytes + block.getSize());
}

void AudioPluginInstance::SetPluginState(const std::vector<uint8_t>& state) {
    if (!processor_)
        return;
    processor_->setStateInformation(state.data(), static_cast<int>(state.size()));
}

bool AudioPluginInstance::IsShowingEditor() {
    CloseEditorRetrospectively();
    return activeEditor_ != nullptr;
}

void AudioPluginInstance::CloseEditorRetrospectively() {
    if (!editorClosedByUser_)
        return;
    activeEditor_.reset();
    editorClosedByUser_ = false;
}

void AudioPluginInstance::ShowEditor() {
    activeEditor_.reset();
    // A close of the old window not yet noticed must not close the new one.
    editorClosedByUser_ = false;
    activeEditor_ = ActiveEditor::CreateActiveEditor(*this);
}

void AudioPluginInstance::CloseEditor() {
    activeEditor_.reset();
    editorClosedByUser_ = false;
}

void AudioPluginInstance::Prepare(double sampleRate, int, int maximumBlockSize) {
    // Hosted plug-ins follow their own bus layout, not the strip's channel count.
    if (!processor_)
        return;
    const int inputs = processor_->getTotalNumInputChannels();
    const int outputs = processor_->getTotalNumOutputChannels();
    std::printf(
        "[INFO] Preparing '%s' with sample_rate: %.2f, buffer_size: %d, input: %d, output %d\n",
        processor_->getName().toRawUTF8(), sampleRate, maximumBlockSize, inputs, outputs);
    activeBuffers_ = std::make_unique<ActiveBuffers>(std::max(inputs, outputs), maximumBlockSize);
    processor_->prepareToPlay(sampleRate, maximumBlockSize);
}

void AudioPluginInstance::Process(float* buffer, int numChannels, int numFrames) {
    // Zero channels leave nothing to read; an unprepared plug-in leaves the block as it is.
    if (!processor_ || !activeBuffers_ || numChannels <= 0 || numFrames <= 0)
        return;
    // Longer than prepared: the buffers would have to grow here, on the audio thread.
    if (numFrames > activeBuffers_->GetMaximumBlockSize())
        return;
    activeBuffers_->ReadFrom(buffer, numChannels, numFrames);
    processor_->processBlock(activeBuffers_->GetAudioBuffer(), activeBuffers_->GetMidiBuffer());
    activeBuffers_->WriteTo(buffer, numChannels, numFrames);
}

void AudioPluginInstance::Reset() {
    if (processor_)
        processor_->reset();
}

int AudioPluginInstance::GetLatencySamples() const {
    return processor_ ? std::max(processor_->getLatencySamples(), 0) : 0;
}

void AudioPluginInstance::Release() {
    if (processor_)
        processor_->releaseResources();
}

}  // namespace quorvin::marnic
