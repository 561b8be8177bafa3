// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_audio_device_type.h"

#include <dlfcn.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

// The name every device of ours gives its client; JUCE's own JACK type reads it too.
#ifndef JUCE_JACK_CLIENT_NAME
#define JUCE_JACK_CLIENT_NAME "morvane"
#endif

namespace quorvin::marnic {

namespace {

// The name each device's own client opens with. scanForDevices skips ports owned by this name, so
// a device never lists itself.
constexpr char kClientName[] = JUCE_JACK_CLIENT_NAME;
// Lists the devices while our own client may hold the name above.
constexpr char kScanClientName[] = JUCE_JACK_CLIENT_NAME "_scan";
// Given both to the device type and to every device it creates.
constexpr char kTypeName[] = "JACK";
// Reported when no client can be opened, and again by open once the server has shut down.
constexpr char kNoServer[] = "The JACK server is not running";

// libjack's functions, looked up once. The library is loaded rather than linked
// so that the application starts on a system without JACK.
struct JackLibrary {
    decltype(&::jack_client_open) clientOpen = nullptr;
    decltype(&::jack_client_close) clientClose = nullptr;
    decltype(&::jack_activate) activate = nullptr;
    decltype(&::jack_deactivate) deactivate = nullptr;
    decltype(&::jack_get_buffer_size) getBufferSize = nullptr;
    decltype(&::jack_get_sample_rate) getSampleRate = nullptr;
    decltype(&::jack_on_info_shutdown) onInfoShutdown = nullptr;
    decltype(&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype(&::jack_set_xrun_callback) setXRunCallback = nullptr;
    decltype(&::jack_set_error_function) setErrorFunction = nullptr;
    decltype(&::jack_port_register) portRegister = nullptr;
    decltype(&::jack_port_get_buffer) portGetBuffer = nullptr;
    decltype(&::jack_port_name) portName = nullptr;
    decltype(&::jack_get_ports) getPorts = nullptr;
    decltype(&::jack_connect) connect = nullptr;
    decltype(&::jack_free) free = nullptr;
    // Declared deprecated by the header, but the measure the session aligns
    // takes by, as JUCE's own JACK type reported it; optional.
    jack_nframes_t (*portGetTotalLatency)(jack_client_t*, jack_port_t*) = nullptr;

    // Requires every function except setErrorFunction and portGetTotalLatency. Those two are
    // optional, and their call sites check them for null.
    bool IsLoaded() const {
        return clientOpen != nullptr && clientClose != nullptr && activate != nullptr &&
               deactivate != nullptr && getBufferSize != nullptr && getSampleRate != nullptr &&
               onInfoShutdown != nullptr && setProcessCallback != nullptr &&
               setXRunCallback != nullptr && portRegister != nullptr && portGetBuffer != nullptr &&
               portName != nullptr && getPorts != nullptr && connect != nullptr && free != nullptr;
    }
};

// Stores the dlsym result cast to the field's pointer type. A symbol that is not found leaves the
// field null, which IsLoaded then catches.
template <typename Function>
void Look(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
}

// Error handler that discards every message libjack passes it.
void IgnoreJackMessage(const char* /*message*/) {}

// The lambda runs once, on the first call, under C++'s static initialisation rules. If anything
// fails, every caller gets an all-null table, so IsLoaded is false everywhere.
const JackLibrary& Jack() {
    static const JackLibrary library = [] {
        JackLibrary jack;
        void* handle = dlopen("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
        // Tries the versioned library name first, then the unversioned one.
        if (handle == nullptr)
            handle = dlopen("libjack.so", RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
            return jack;
        Look(handle, "jack_client_open", jack.clientOpen);
        Look(handle, "jack_client_close", jack.clientClose);
        Look(handle, "jack_activate", jack.activate);
        Look(handle, "jack_deactivate", jack.deactivate);
        Look(handle, "jack_get_buffer_size", jack.getBufferSize);
        Look(handle, "jack_get_sample_rate", jack.getSampleRate);
        Look(handle, "jack_on_info_shutdown", jack.onInfoShutdown);
        Look(handle, "jack_set_process_callback", jack.setProcessCallback);
        Look(handle, "jack_set_xrun_callback", jack.setXRunCallback);
        Look(handle, "jack_set_error_function", jack.setErrorFunction);
        Look(handle, "jack_port_register", jack.portRegister);
        Look(handle, "jack_port_get_buffer", jack.portGetBuffer);
        Look(handle, "jack_port_name", jack.portName);
        Look(handle, "jack_get_ports", jack.getPorts);
        Look(handle, "jack_connect", jack.connect);
        Look(handle, "jack_free", jack.free);
        Look(handle, "jack_port_get_total_latency", jack.portGetTotalLatency);
        // Returns a fresh empty table rather than the partly filled one, so the optional pointers
        // are null too and nothing from this handle gets used.
        if (!jack.IsLoaded())
            return JackLibrary{};
        // libjack reports each failed attempt to reach a server on stderr; no
        // server is a normal start here (ALSA or no device follows).
        if (jack.setErrorFunction != nullptr)
            jack.setErrorFunction(&IgnoreJackMessage);
        return jack;
    }();
    return library;
}

// The full names of the audio ports with `flags` (and any other flags) in the
// server's order, from jack_get_ports.
std::vector<std::string> AudioPorts(jack_client_t* client, unsigned long flags) {
    std::vector<std::string> names;
    const char** ports = Jack().getPorts(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    // A null list from jack_get_ports yields an empty vector.
    if (ports == nullptr)
        return names;
    for (const char** port = ports; *port != nullptr; ++port)
        names.emplace_back(*port);
    // The list that jack_get_ports returns must be released with jack_free.
    Jack().free(ports);
    return names;
}

juce::String OwnerOf(const std::string& port) {
    // The owner is the text before the first colon of a full port name, so "system:capture_1"
    // gives "system". A name with no colon is returned whole.
    return juce::String::fromUTF8(port.c_str()).upToFirstOccurrenceOf(":", false, false);
}

std::vector<std::string> PortsOf(const std::vector<std::string>& ports, const juce::String& owner) {
    std::vector<std::string> owned;
    // An empty owner matches nothing. That is how a device with no input or output client ends up
    // with no ports on that side.
    if (owner.isEmpty())
        return owned;
    for (const auto& port : ports)
        if (OwnerOf(port) == owner)
            owned.push_back(port);
    return owned;
}

// Copies only the bits below count. For example, a request for bits 0 to 7 with 2 ports gives bits
// 0 and 1, and higher requested channels are dropped.
juce::BigInteger Within(const juce::BigInteger& channels, size_t count) {
    juce::BigInteger within;
    for (int index = 0; index < static_cast<int>(count); ++index)
        within.setBit(index, channels[index]);
    return within;
}

// Gives one JACK client per device, opened in the constructor, where its ports are registered and
// its callbacks installed. open picks the active ports, activates the client and connects them.
// Process then runs on JACK's real-time thread and hands buffers to the JUCE callback. A server
// shutdown is passed through AsyncUpdater to the message thread.
class JackAudioDevice final : public juce::AudioIODevice, private juce::AsyncUpdater {
public:
    // The device is named after its output client, or after its input client when there is no
    // output.
    JackAudioDevice(const juce::String& inputClient, const juce::String& outputClient)
        : AudioIODevice(outputClient.isEmpty() ? inputClient : outputClient, kTypeName),
          inputClient_(inputClient),
          outputClient_(outputClient) {
        jack_status_t status{};
        // JackNoStartServer makes the open fail instead of launching a server. A failure leaves
        // client_ null and the device with no ports.
        if (Jack().IsLoaded())
            client_ = Jack().clientOpen(kClientName, JackNoStartServer, &status);
        if (client_ == nullptr) {
            lastError_ = kNoServer;
            return;
        }
        // The device's inputs take their sources from the other client's output ports, and its
        // outputs feed that client's input ports.
        inputSources_ = PortsOf(AudioPorts(client_, JackPortIsOutput), inputClient);
        // With an input client chosen, the source count is clamped between kMinJackInputPorts and
        // kMaxInputChannels. Added entries are empty strings, meaning ports with no source, and
        // sources beyond the maximum are dropped.
        if (inputClient.isNotEmpty())
            inputSources_.resize(
                std::clamp<size_t>(inputSources_.size(), kMinJackInputPorts, kMaxInputChannels));
        outputDestinations_ = PortsOf(AudioPorts(client_, JackPortIsInput), outputClient);

        // Registers one port per source, numbered from 1: in_1, in_2 and so on. Outputs follow the
        // same scheme.
        for (size_t index = 0; index < inputSources_.size(); ++index)
            Register(inputPorts_, "in_" + std::to_string(index + 1), JackPortIsInput);
        for (size_t index = 0; index < outputDestinations_.size(); ++index)
            Register(outputPorts_, "out_" + std::to_string(index + 1), JackPortIsOutput);

        // Only while the client is inactive can these be set: once, for its life.
        Jack().setProcessCallback(client_, &JackAudioDevice::Process, this);
        // Xruns are counted on libjack's thread, through the atomic counter.
        Jack().setXRunCallback(client_, &JackAudioDevice::CountXRun, this);
        Jack().onInfoShutdown(client_, &JackAudioDevice::ServerShutDown, this);
    }

    // close first stops the callback and deactivates the client. Only then is the client closed,
    // and any pending shutdown report is cancelled.
    ~JackAudioDevice() override {
        close();
        if (client_ != nullptr)
            Jack().clientClose(client_);
        // No shutdown can be reported any more: a late one is not delivered.
        cancelPendingUpdate();
    }

    // Copying and moving are deleted because the JACK callbacks hold this object's address.
    JackAudioDevice(const JackAudioDevice&) = delete;
    JackAudioDevice& operator=(const JackAudioDevice&) = delete;
    JackAudioDevice(JackAudioDevice&&) = delete;
    JackAudioDevice& operator=(JackAudioDevice&&) = delete;

    const juce::String& InputClient() const { return inputClient_; }
    const juce::String& OutputClient() const { return outputClient_; }

    // Each port by the full name of the port it is connected to when open;
    // empty for an input port that has no source of its own.
    juce::StringArray getInputChannelNames() override { return ToStringArray(inputSources_); }
    juce::StringArray getOutputChannelNames() override {
        return ToStringArray(outputDestinations_);
    }

    // The server's rate and period are the only ones: they are not ours to set.
    juce::Array<double> getAvailableSampleRates() override {
        // With no client, the device offers no rate at all.
        if (client_ == nullptr)
            return {};
        return {getCurrentSampleRate()};
    }
    juce::Array<int> getAvailableBufferSizes() override {
        if (client_ == nullptr)
            return {};
        return {getCurrentBufferSizeSamples()};
    }
    // The default buffer size is simply the server's current period.
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }
    int getCurrentBufferSizeSamples() override {
        return client_ != nullptr ? static_cast<int>(Jack().getBufferSize(client_)) : 0;
    }
    double getCurrentSampleRate() override {
        return client_ != nullptr ? static_cast<double>(Jack().getSampleRate(client_)) : 0.0;
    }
    // JACK's default audio ports carry 32-bit float samples.
    int getCurrentBitDepth() override { return 32; }

    // The requested rate and buffer size are ignored; the server's own values are used.
    juce::String open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                      double /*sampleRate*/, int /*bufferSizeSamples*/) override {
        // Closing first returns the client to the inactive state, the only state in which the port
        // lists read by the real-time thread may change.
        close();
        // Once the server has gone, the device cannot be reopened, even though client_ is still
        // set.
        if (client_ == nullptr || serverGone_.load()) {
            lastError_ = kNoServer;
            return lastError_;
        }
        lastError_.clear();

        // The real-time thread reads these only while the client is active.
        activeInputs_ = Within(inputChannels, inputPorts_.size());
        activeOutputs_ = Within(outputChannels, outputPorts_.size());
        // The active ports are kept in port order. inputData_ and outputData_ slots line up with
        // them.
        activeInputPorts_.clear();
        for (size_t index = 0; index < inputPorts_.size(); ++index)
            if (activeInputs_[static_cast<int>(index)])
                activeInputPorts_.push_back(inputPorts_[index]);
        activeOutputPorts_.clear();
        for (size_t index = 0; index < outputPorts_.size(); ++index)
            if (activeOutputs_[static_cast<int>(index)])
                activeOutputPorts_.push_back(outputPorts_[index]);
        // Sized here, so ProcessBlock only fills existing slots and never allocates.
        inputData_.assign(activeInputPorts_.size(), nullptr);
        outputData_.assign(activeOutputPorts_.size(), nullptr);

        // If activation fails, isOpen_ stays false, and a later close skips deactivation.
        if (Jack().activate(client_) != 0) {
            lastError_ = "The JACK server did not start our client";
            return lastError_;
        }
        // Set before connecting, so the client is marked open before the connection attempts
        // begin.
        isOpen_ = true;

        // Ports connect only while the client is active. A connection that
        // fails (its source left meanwhile) leaves the port silent.
        for (size_t index = 0; index < inputPorts_.size(); ++index)
            if (activeInputs_[static_cast<int>(index)] && !inputSources_[index].empty())
                Jack().connect(client_, inputSources_[index].c_str(),
                               Jack().portName(inputPorts_[index]));
        // Each output port has a destination at the same index, since one port was registered per
        // destination.
        for (size_t index = 0; index < outputPorts_.size(); ++index)
            if (activeOutputs_[static_cast<int>(index)])
                Jack().connect(client_, Jack().portName(outputPorts_[index]),
                               outputDestinations_[index].c_str());
        return {};
    }

    // Safe on a device that never opened. stop detaches the callback before the client is
    // deactivated.
    void close() override {
        stop();
        // Deactivating also disconnects every port of ours.
        if (isOpen_ && !serverGone_.load())
            Jack().deactivate(client_);
        // After this, the port lists may be rebuilt by the next open.
        isOpen_ = false;
    }

    bool isOpen() override { return isOpen_; }

    // The new callback is told first, then swapped in under the lock, and the old one is told it
    // stopped only after the swap. Passing the current callback, or calling this on a closed
    // device, does nothing.
    void start(juce::AudioIODeviceCallback* callback) override {
        if (!isOpen_ || callback == callback_)
            return;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart(this);
        juce::AudioIODeviceCallback* const previous = callback_;
        {
            const juce::SpinLock::ScopedLockType lock(callbackLock_);
            callback_ = callback;
        }
        if (previous != nullptr)
            previous->audioDeviceStopped();
    }

    // Stopping is a swap to no callback, so the old callback still receives audioDeviceStopped.
    void stop() override { start(nullptr); }
    bool isPlaying() override { return callback_ != nullptr; }
    juce::String getLastError() override { return lastError_; }

    juce::BigInteger getActiveInputChannels() const override { return activeInputs_; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs_; }

    // Reports the largest total latency over all registered ports, not only the active ones. It is
    // 0 when the optional libjack function is missing.
    int getInputLatencyInSamples() override { return MostLatency(inputPorts_); }
    int getOutputLatencyInSamples() override { return MostLatency(outputPorts_); }
    int getXRunCount() const noexcept override { return xruns_.load(std::memory_order_relaxed); }

private:
    static juce::StringArray ToStringArray(const std::vector<std::string>& names) {
        juce::StringArray result;
        for (const auto& name : names)
            result.add(juce::String::fromUTF8(name.c_str()));
        return result;
    }

    // Null ports are pushed too, so indices keep matching inputSources_ and outputDestinations_.
    // Only the first failure is kept in lastError_.
    void Register(std::vector<jack_port_t*>& ports, const std::string& portName,
                  unsigned long flags) {
        jack_port_t* port =
            Jack().portRegister(client_, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
        if (port == nullptr && lastError_.isEmpty())
            lastError_ = "The JACK server refused the port " + juce::String(portName);
        ports.push_back(port);
    }

    int MostLatency(const std::vector<jack_port_t*>& ports) const {
        if (client_ == nullptr || Jack().portGetTotalLatency == nullptr)
            return 0;
        jack_nframes_t most = 0;
        for (jack_port_t* port : ports)
            if (port != nullptr)
                most = std::max(most, Jack().portGetTotalLatency(client_, port));
        return static_cast<int>(most);
    }

    // Real-time thread: no allocation, and never waits for the main thread;
    // a block that meets a callback being swapped is played as silence.
    static int Process(jack_nframes_t frames, void* argument) {
        // Returning 0 tells JACK to keep the client running.
        static_cast<JackAudioDevice*>(argument)->ProcessBlock(frames);
        return 0;
    }

    // Port buffers are fetched again every cycle, because JACK may hand out a different buffer
    // each time.
    void ProcessBlock(jack_nframes_t frames) {
        const JackLibrary& jack = Jack();
        for (size_t index = 0; index < activeInputPorts_.size(); ++index)
            inputData_[index] =
                static_cast<const float*>(jack.portGetBuffer(activeInputPorts_[index], frames));
        for (size_t index = 0; index < activeOutputPorts_.size(); ++index)
            outputData_[index] =
                static_cast<float*>(jack.portGetBuffer(activeOutputPorts_[index], frames));

        // The lock is only tried, never waited for. If start holds it during a swap, the block
        // falls through to silence.
        const juce::SpinLock::ScopedTryLockType lock(callbackLock_);
        if (lock.isLocked() && callback_ != nullptr) {
            callback_->audioDeviceIOCallbackWithContext(
                inputData_.data(), static_cast<int>(inputData_.size()), outputData_.data(),
                static_cast<int>(outputData_.size()), static_cast<int>(frames), {});
            return;
        }
        // Silence is written only to outputs; the input buffers are not used.
        for (float* output : outputData_)
            std::fill_n(output, frames, 0.0f);
    }

    // A plain count with no ordering needs, so a relaxed increment is enough.
    static int CountXRun(void* argument) {
        static_cast<JackAudioDevice*>(argument)->xruns_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    // A thread of libjack's, after the server went away with our client: the
    // rest happens on the message thread.
    static void ServerShutDown(jack_status_t /*code*/, const char* /*reason*/, void* argument) {
        // Makes no JACK calls here. It only marks the server as gone and schedules
        // handleAsyncUpdate.
        auto* device = static_cast<JackAudioDevice*>(argument);
        device->serverGone_.store(true);
        device->triggerAsyncUpdate();
    }

    // Runs on the message thread: it reports the error to the current callback, then closes.
    // Because serverGone_ is set, close skips deactivation.
    void handleAsyncUpdate() override {
        if (callback_ != nullptr)
            callback_->audioDeviceError("The JACK server has shut down");
        close();
    }

    const juce::String inputClient_;
    const juce::String outputClient_;
    // Null when libjack or the server was unavailable. Size and rate queries then return zero, and
    // open fails.
    jack_client_t* client_ = nullptr;
    juce::String lastError_;
    // True from a successful activation until close.
    bool isOpen_ = false;
    // Set once and never cleared; the device cannot reopen afterwards.
    std::atomic<bool> serverGone_{false};
    std::atomic<int> xruns_{0};

    // Index by index: the port of ours and the port it is connected to.
    std::vector<std::string> inputSources_;
    std::vector<jack_port_t*> inputPorts_;
    std::vector<std::string> outputDestinations_;
    std::vector<jack_port_t*> outputPorts_;

    // The requested channels that have a registered port. Rebuilt by each open.
    juce::BigInteger activeInputs_;
    juce::BigInteger activeOutputs_;
    std::vector<jack_port_t*> activeInputPorts_;
    std::vector<jack_port_t*> activeOutputPorts_;
    std::vector<const float*> inputData_;
    std::vector<float*> outputData_;

    // Changed only by start, under callbackLock_. ProcessBlock reads it only while holding a
    // successful try-lock.
    juce::AudioIODeviceCallback* callback_ = nullptr;
    juce::SpinLock callbackLock_;
};

}  // namespace

JackAudioDeviceType::JackAudioDeviceType() : juce::AudioIODeviceType(kTypeName) {}

// Lists peers through a temporary client under a separate scan name, and closes it before
// returning.
void JackAudioDeviceType::scanForDevices() {
    inputNames_.clear();
    outputNames_.clear();
    hardwareNames_.clear();
    // Without libjack or a running server, every list stays empty.
    if (!Jack().IsLoaded())
        return;
    jack_status_t status{};
    jack_client_t* client = Jack().clientOpen(kScanClientName, JackNoStartServer, &status);
    if (client == nullptr)
        return;

    // Collects each port's owner once, skipping the device's own client name.
    const auto addOwners = [](const std::vector<std::string>& ports, juce::StringArray& names) {
        for (const auto& port : ports) {
            const juce::String owner = OwnerOf(port);
            if (owner != kClientName)
                names.addIfNotAlreadyThere(owner);
        }
    };
    // Our clients' outputs are the devices' inputs, and the other way round.
    addOwners(AudioPorts(client, JackPortIsOutput), inputNames_);
    addOwners(AudioPorts(client, JackPortIsInput), outputNames_);
    // Owners of physical ports, in either direction, are kept as hardware.
    addOwners(AudioPorts(client, JackPortIsPhysical), hardwareNames_);
    Jack().clientClose(client);

    // Each hardware owner is added to both lists if it is not already there, so it can serve as
    // input and as output.
    for (const auto& hardware : hardwareNames_) {
        inputNames_.addIfNotAlreadyThere(hardware);
        outputNames_.addIfNotAlreadyThere(hardware);
    }
}

juce::StringArray JackAudioDeviceType::getDeviceNames(bool wantInputNames) const {
    return wantInputNames ? inputNames_ : outputNames_;
}

// Returns the index of the first hardware owner found in the list. Names [a, system] with hardware
// [system] give 1; with no match, or an empty list, it returns 0.
int JackAudioDeviceType::getDefaultDeviceIndex(bool forInput) const {
    const juce::StringArray& names = forInput ? inputNames_ : outputNames_;
    for (const auto& hardware : hardwareNames_)
        if (names.contains(hardware))
            return names.indexOf(hardware);
    return 0;
}

// Gives −1 for a device of another type, or for a client name no longer in the current lists.
int JackAudioDeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const {
    const auto* jack = dynamic_cast<JackAudioDevice*>(device);
    if (jack == nullptr)
        return -1;
    return asInput ? inputNames_.indexOf(jack->InputClient())
                   : outputNames_.indexOf(jack->OutputClient());
}

juce::AudioIODevice* JackAudioDeviceType::createDevice(const juce::String& outputDeviceName,
                                                       const juce::String& inputDeviceName) {
    // Returns null only when neither name is listed. An empty or unknown name on one side gives a
    // device with no ports on that side.
    if (!inputNames_.contains(inputDeviceName) && !outputNames_.contains(outputDeviceName))
        return nullptr;
    // The caller takes ownership of the new device.
    return new JackAudioDevice(inputDeviceName, outputDeviceName);
}

}  // namespace quorvin::marnic
