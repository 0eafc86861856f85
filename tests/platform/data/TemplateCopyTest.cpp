/*
 * Checks how a template from the example scene is copied, first with CopyTemplate alone and then
 * with di::Instantiate, which also injects the copy and places it in a scene. The fixture loads
 * the scene anew for each test, so a test may change the template before copying it. The copying
 * tests compare references and values on the copy with those on the template; the instantiation
 * tests also read the shared Probe log to see which lifecycle steps ran.
 */
#include <gtest/gtest.h>

#include "platform/data/DataTestTypes.h"
#include "platform/data/TempAssets.h"
#include "platform/world/Instantiate.h"
#include "platform/world/SceneManager.h"
#include "platform/world/TemplateCopy.h"

namespace teller::datatest {
namespace {

class TemplateCopy : public testing::Test {
protected:
    // The order matters: the material type is registered before the scene loads, and the log is
    // cleared last so that tests see only entries made after setup. A failed ASSERT_NE here also
    // keeps the test body from running with a null card.
    void SetUp() override {
        scenes.assets().RegisterReflected<Material>();
        scene = &scenes.LoadScene("DataExample");
        card = scene->FindTemplate("DataCard");
        ASSERT_NE(card, nullptr);
        chip = &card->transform().Find("Chip")->gameObject();
        Probe::Log().clear();
    }
    Engine engine;
    // Initialised from engine, so it must stay declared after it.
    SceneManager& scenes =
        engine.EmplaceSystem<SceneManager>(engine, AssetRoot::At(ExampleAssets()));
    Scene* scene = nullptr;
    GameObject* card = nullptr;
    GameObject* chip = nullptr;
};

TEST_F(TemplateCopy, RemapsReferencesIntoTheCopyAndKeepsTheOthers) {
    GameObject& bank = *scene->FindObject("Bank");
    auto& kinds = *card->GetComponent<AllKinds>();
    kinds.objects.push_back(Ref<GameObject>(bank));  // set by code on the template: outside it

    std::unique_ptr<GameObject> copy = CopyTemplate(*card);
    GameObject& copiedChip = copy->transform().Find("Chip")->gameObject();
    auto& copied = *copy->GetComponent<AllKinds>();
    EXPECT_EQ(copied.object.Get(), &copiedChip);
    EXPECT_EQ(copied.target.Get(), copiedChip.GetComponent<Target>());
    // Three entries come with the loaded template and the fourth is the bank pushed above; the
    // assert stops the test before a short list is indexed.
    ASSERT_EQ(copied.objects.size(), 4u);
    EXPECT_EQ(copied.objects[0].Get(), copy.get()) << "a reference to the template's root";
    EXPECT_EQ(copied.objects[1].Get(), &copiedChip);
    EXPECT_EQ(copied.objects[2].Get(), scene->FindTemplate("DataCoin"))
        << "another template is kept";
    EXPECT_EQ(copied.objects[3].Get(), &bank) << "a scene object is kept";
    EXPECT_EQ(copiedChip.GetComponent<Target>()->self.Get(), copy.get());

    // The template itself is untouched.
    EXPECT_EQ(kinds.object.Get(), chip);
    EXPECT_EQ(chip->GetComponent<Target>()->self.Get(), card);
}

TEST_F(TemplateCopy, CarriesTheTemplateAsItIsWhenCopied) {
    chip->GetComponent<Target>()->value = 55;
    chip->transform().SetLocalScale(Vec3(3));
    auto& kinds = *card->GetComponent<AllKinds>();
    // Built in code, so the pointer comparison below passes only if the copy shares this very
    // object instead of loading or cloning one.
    kinds.material = Asset<Material>::Of(std::make_shared<Material>(), "materials/Other.json");
    kinds.mood = Mood::Sleepy;
    chip->GetComponent<Probe>()->SetEnabled(false);

    std::unique_ptr<GameObject> copy = CopyTemplate(*card);
    GameObject& copiedChip = copy->transform().Find("Chip")->gameObject();
    EXPECT_EQ(copiedChip.GetComponent<Target>()->value, 55);
    EXPECT_EQ(copiedChip.transform().localScale(), Vec3(3));
    EXPECT_EQ(copiedChip.transform().localPosition(), Vec3(0, 0.5f, 0));
    EXPECT_EQ(copy->GetComponent<AllKinds>()->material.Get(), kinds.material.Get());
    EXPECT_EQ(copy->GetComponent<AllKinds>()->mood, Mood::Sleepy);
    EXPECT_FALSE(copiedChip.GetComponent<Probe>()->enabled());
    EXPECT_FALSE(copy->transform().Find("Line")->gameObject().activeSelf());
    EXPECT_EQ(copy->name(), "DataCard");
}

TEST_F(TemplateCopy, InstantiateInjectsEveryComponentBeforeItsFirstEnable) {
    GameObject& parent = scene->CreateObject("Table");
    // Moves the parent off the origin to tell world from local placement: (1, 2, 3) taken as local
    // would end up at (11, 2, 3).
    parent.transform().SetPosition(Vec3(10, 0, 0));
    const Quat turn = math::FromEuler(Vec3(0, 180, 0));
    GameObject& copy =
        di::Instantiate(*scenes.sceneContainer(), *scene, *card, Vec3(1, 2, 3), turn, &parent);

    // Compares the whole log, so a repeated or reordered step fails too.
    EXPECT_EQ(Probe::Log(),
              (std::vector<std::string>{"chip:construct", "chip:create", "chip:enable"}));
    auto* probe = copy.transform().Find("Chip")->gameObject().GetComponent<Probe>();
    EXPECT_EQ(probe->injected, scene->FindObject("Bank")->GetComponent<Target>());
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_NEAR(glm::distance(copy.transform().position(), Vec3(1, 2, 3)), 0, 1e-5f);
    EXPECT_NEAR(math::Angle(copy.transform().rotation(), turn), 0, 1e-3f);
    EXPECT_TRUE(copy.isLive());
    EXPECT_EQ(scene->FindTemplate("DataCard"), card) << "the template stays out of the scene";
}

TEST_F(TemplateCopy, AFailedInjectionLeavesNoCopyBehind) {
    Scene other("Other");
    di::Container unbound(nullptr, &other);  // binds no DataTarget, which the chip's probe needs
    EXPECT_THROW(di::Instantiate(unbound, other, *card, Vec3(0)), di::WiringError);
    // Flushes pending destruction first, so that roots() does not count an object already given
    // up.
    other.FlushDestroyed();
    EXPECT_TRUE(other.roots().empty());
    EXPECT_TRUE(Probe::Log().empty()) << "nothing of the copy started";
}

}  // namespace
}  // namespace teller::datatest
