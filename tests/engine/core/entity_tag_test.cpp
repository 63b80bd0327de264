// Entity tags are kept once and shared; a component hands out its entity's owner of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/entity_tag.h"
#include "engine/core/log.h"

namespace km {
namespace {

// Equal tags are one kept text, whatever string they were set from; finding by tag and
// comparing work as they did on copies.
TEST(EntityTags, EqualTagsShareOneTextAndFindAsBefore) {
  Engine engine;
  Entity* a = engine.CreateEntity("a");
  Entity* b = engine.CreateEntity("b");
  Entity* child = engine.CreateEntity("child", b);
  Entity* plain = engine.CreateEntity("plain");
  {
    std::string made = std::string("Fin") + "ish";  // gone before the tags are read
    a->SetTag(made);
    child->SetTag(made);
  }
  b->SetTag("Engel");
  EXPECT_EQ(&a->Tag(), &child->Tag());
  EXPECT_EQ(a->Tag(), "Finish");
  EXPECT_TRUE(child->CompareTag("Finish"));
  EXPECT_FALSE(child->CompareTag("Finis"));
  EXPECT_FALSE(b->CompareTag("Finish"));
  EXPECT_EQ(plain->Tag(), "Untagged");
  EXPECT_EQ(&plain->Tag(), &UntaggedTag());
  EXPECT_EQ(engine.FindWithTag("Engel"), b);
  EXPECT_EQ(engine.FindAllWithTag("Finish"), (std::vector<Entity*>{a, child}));
  a->SetTag("Untagged");
  EXPECT_EQ(&a->Tag(), &plain->Tag());
  EXPECT_EQ(engine.FindAllWithTag("Finish"), (std::vector<Entity*>{child}));
}

// Tags come from scene files and messages: the kept texts are bounded. What goes past the
// bounds is logged (quoted) and the entity stays "Untagged"; tags kept before still work.
TEST(EntityTags, KeptTextsAreBounded) {
  struct Case {
    const char* what;
    std::string tag;
    bool kept;
  };
  const std::string longest(TagTable::kMaxTagBytes, 'x');
  const Case cases[] = {
      {"new, room left", "Gate", true},
      {"as long as allowed", longest, true},
      {"seen before, table full", "Gate", true},
      {"new, table full", "Ramp", false},
      {"one byte too long", longest + "x", false},
      {"control characters", "a\nERROR forged", false},
  };
  LogCapture log;
  TagTable table(/*maxDistinct=*/3);  // "Untagged" and two more
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    const std::string& kept = table.Intern(c.tag);
    if (c.kept) {
      EXPECT_EQ(kept, c.tag);
      EXPECT_FALSE(log.Contains(LogLevel::Error, "tag"));
    } else {
      EXPECT_EQ(&kept, &table.Untagged());
      EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Untagged\"")) << "no error for a refused tag";
    }
    EXPECT_LE(table.Count(), 3u);
  }
  // The forged line stays inside the quoted text of the one error line.
  log.Clear();
  table.Intern("b\nERROR forged");
  table.Intern(longest + "y");
  for (const LogLine& line : log.Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos);
  EXPECT_EQ(&table.Intern("Gate"), &table.Intern(std::string("Ga") + "te"));
}

struct Plain : Component {};

// A component's shared owner comes from its entity's list: the same owner the entity holds,
// none before it is attached, and a mark on an unattached one does nothing.
TEST(EntityTags, AComponentsOwnerIsItsEntitys) {
  Engine engine;
  Entity* e = engine.CreateEntity("e");
  auto loose = MakePooled<Plain>();
  EXPECT_EQ(loose->SharedFromThis(), nullptr);
  engine.MarkForDestroy(loose.get());
  EXPECT_FALSE(loose->IsDestroyed());
  Component* attached = e->Attach(loose, true);
  std::shared_ptr<Component> owner = attached->SharedFromThis();
  EXPECT_EQ(owner, e->Components()[0]);
  EXPECT_EQ(owner.use_count(), 3);  // the entity's list, `loose` and `owner`
  loose.reset();
  owner.reset();
  Ref<Plain> ref(static_cast<Plain*>(attached));
  EXPECT_TRUE(ref);
  Destroy(attached);
  engine.Frame(0.02);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(e->Components().empty());
}

}  // namespace
}  // namespace km
