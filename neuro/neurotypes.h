// What the neuron model asks of the scripts that define its kinds.
//
// Cells, ion channels and synapses are described by scripts of the content
// folders ("cells/", "channels/", "synapses/") and by the copies creature
// files carry. Their hosts sit in the content library, above the neuron
// model, so that a brain can be built, stepped and tested without a script
// host, a body or a window; the neuron model names a kind only by its file
// name or by the hash a creature file carries and asks through this
// interface. The content library installs its answers at start-up
// (bb_neurohosts_Install, content/neurohosts.h); a program that asks before
// that stops with a fatal error instead of making neurons without kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"

class c_Biobit;
class c_IonChannel;
class c_Synapse;

// A cell script as a biobit sees it: it sets a biobit's properties.
class c_CellScript {
public:
    virtual ~c_CellScript() = default;
    // Runs the script on the biobit; false when an untrusted run fails.
    virtual bool p_Execute(const Ref<c_Biobit>& biobit) = 0;
};

class c_NeuroTypes {
public:
    virtual ~c_NeuroTypes() = default;

    // Runs the cell script cached under the hash on the biobit; false, with
    // nothing run or logged, when no script is cached under it.
    virtual bool p_RunCachedCell(const Ref<c_Biobit>& biobit, int32_t hash) = 0;
    // Runs "cells/<file>" on the biobit; a missing script is logged by the
    // host and nothing runs.
    virtual void p_RunCellFile(const Ref<c_Biobit>& biobit, const std::string& file) = 0;
    // Builds the channel from "channels/<fileName>"; false, logged by the
    // host, when there is no such script or it fails.
    virtual bool p_BuildChannel(c_IonChannel* channel, const std::string& fileName, const std::string& option) = 0;
    // Builds the channel from the script cached under the hash; false,
    // logged by the host, when there is none or it fails.
    virtual bool p_BuildCachedChannel(c_IonChannel* channel, int32_t hash, const std::string& option) = 0;
    // Runs "synapses/<scriptName>" against the synapse (a dummy only
    // describes its type); false, logged by the host, when it is missing.
    virtual bool p_RunSynapse(c_Synapse* synapse, const std::string& scriptName, bool dummy) = 0;
    // The synapse scripts the content folder lists, in its order.
    virtual std::vector<std::string> p_SynapseScripts() = 0;

    // The installed answers; null uninstalls (tests).
    static void m_Install(c_NeuroTypes* types) { m_installed = types; }
    static c_NeuroTypes* m_Installed() { return m_installed; }
    // The installed answers; a fatal error when none are installed.
    static c_NeuroTypes& m_Get();

private:
    static inline c_NeuroTypes* m_installed = nullptr;
};
