// The pool tests' stand-ins: a game screen with a quiet dish that builds
// player creatures through the checked creature reader, and a pool client
// whose requests finish when a test says so.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "pool/creatureserver.h"
#include "pool/playersaveload.h"
#include "scene2d/asset.h"
#include "tests/creature/creaturefile/creaturefile_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/save_sandbox.h"

namespace vt_test {

// What the game window will do for the save and load service.
class StandInScreen : public c_SaveLoadScreen {
public:
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    bool dishReady = true;
    Ref<c_Creature> player;
    std::vector<std::string> shown;

    bool p_IsDishReady() override { return dishReady; }
    c_Creature* p_GetPlayerCreature() override { return player.get(); }
    Ref<c_JsonArray> p_PlayerCreatureFile(c_Creature& creature) override {
        return c_CreatureFile::m_SaveToJsonObject(creature);
    }
    c_Creature* p_CreateNewPlayerCreatureFromJsonArray(const Ref<c_JsonArray>& array, std::string* reason) override {
        Ref<c_Creature> built = c_CreatureFile::m_LoadFromJsonArray(array, dish.get(), reason);
        if (!built) return nullptr;
        if (player) player->p_Die();
        dish->p_AddCreature(built);
        player = built;
        return built.get();
    }
    void p_ShowLevelText(const std::string& text) override { shown.push_back(text); }

    // The shipped creature as the player creature.
    c_Creature* SetPlayer(const std::string& shipped) {
        player = LoadOrFail(ShippedCreature(shipped), dish.get());
        if (player) dish->p_AddCreature(player);
        return player.get();
    }
    std::string LastShown() const { return shown.empty() ? "" : shown.back(); }
};

// A pool client that sends nothing and finishes a request when told.
class FakePoolServer : public c_CreatureServer {
public:
    struct Sent {
        std::string kind, name, pool, body;
        Ref<c_HttpRequest> request;
    };
    std::vector<Sent> sent;
    std::set<const c_HttpRequest*> finished;

    Ref<c_HttpRequest> p_SendGetAllNames(const std::string& pool) override { return record("names", "", pool, ""); }
    Ref<c_HttpRequest> p_SendBucketExists(const std::string& pool) override { return record("exists", "", pool, ""); }
    Ref<c_HttpRequest> p_SendLoad(const std::string& name, const std::string& pool, bool) override {
        return record("load", name, pool, "");
    }
    Ref<c_HttpRequest> p_SendSave(const std::string& name, const std::string& json, const std::string& pool) override {
        return record("save", name, pool, json);
    }
    Ref<c_HttpRequest> p_SendDelete(const std::string& name, const std::string& pool) override {
        return record("delete", name, pool, "");
    }
    bool p_IsComplete(const c_HttpRequest& request) override { return finished.count(&request) > 0; }

    void Finish(const Ref<c_HttpRequest>& request, int32_t status, const std::string& response) {
        request->m_status = status;
        request->m_response = response;
        finished.insert(request.get());
    }

private:
    Ref<c_HttpRequest> record(const std::string& kind, const std::string& name, const std::string& pool,
                              const std::string& body) {
        auto request = bb_New<c_HttpRequest>();
        sent.push_back({kind, name, pool, body, request});
        return request;
    }
};

// A temporary save folder, the stand-in screen, the service on it and the
// fake pool client; the script caches and the save folder's cached texts
// are forgotten afterwards.
class SaveLoadTest : public testing::Test {
protected:
    void SetUp() override {
        LogCapture quiet;
        ForgetScripts();
        folder = std::make_unique<TempSaveFolder>("pool");
        screen = std::make_unique<StandInScreen>();
        helper = c_PlayerSaveLoadHelper::m_new(screen.get());
        savedServer_ = c_CreatureServer::m_main;
        server = bb_New<FakePoolServer>();
        c_CreatureServer::m_main = server;
    }
    void TearDown() override {
        c_CreatureServer::m_main = savedServer_;
        helper.reset();
        screen.reset();
        c_Asset::m_ClearTXT(folder->Root().string());
        folder.reset();
        ForgetScripts();
    }
    std::filesystem::path Saved(const std::string& name) const { return *folder / ("creatures/" + name + ".json"); }
    std::string Queued() const { return helper->m_queuedCreature ? helper->m_queuedCreature->p_ToJsonText() : ""; }
    static std::string Compact(const std::string& text) { return bb_json_Parse(text)->p_ToJsonText(); }

    std::unique_ptr<TempSaveFolder> folder;
    std::unique_ptr<StandInScreen> screen;
    Ref<c_PlayerSaveLoadHelper> helper;
    Ref<FakePoolServer> server;

private:
    Ref<c_CreatureServer> savedServer_;
};

}  // namespace vt_test
