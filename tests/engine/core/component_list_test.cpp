// An entity's components stay in the order they were added, whether they fit inside the entity
// or have moved to the heap, through removals, copies and the entity's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace km {
namespace {

struct Numbered : Component {
  int number = 0;
  std::vector<int>* gone = nullptr;
  explicit Numbered(int n, std::vector<int>* g) : number(n), gone(g) {}
  ~Numbered() override { gone->push_back(number); }
};

std::string Order(const Entity& e) {
  std::string out;
  for (const auto& c : e.Components()) out += std::to_string(static_cast<Numbered*>(c.get())->number);
  return out;
}

TEST(ComponentList, OrderHoldsInsideTheEntityAndOnTheHeap) {
  struct Case {
    int added;
    std::vector<int> destroyed;  // positions, destroyed in one frame
    std::string left;
  };
  // Three fit inside the entity; a fourth moves them all to the heap.
  const std::vector<Case> cases = {
      {1, {}, "0"},          {3, {}, "012"},        {4, {}, "0123"},
      {7, {}, "0123456"},    {3, {1}, "02"},        {4, {0}, "123"},
      {4, {3, 1}, "02"},     {7, {6, 0, 3}, "1245"}, {7, {0, 1, 2, 3, 4, 5, 6}, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.added) + " added, left " + k.left);
    std::vector<int> gone;
    {
      Engine engine;
      Entity* e = engine.CreateEntity("e");
      std::vector<Numbered*> made;
      for (int i = 0; i < k.added; ++i) made.push_back(e->AddComponent<Numbered>(i, &gone));
      EXPECT_EQ(e->Components().OnHeap(), k.added > int(ComponentList::kInline));
      ComponentList copy = e->Components();
      EXPECT_EQ(Order(*e), std::string("0123456").substr(0, size_t(k.added)));
      for (int i : k.destroyed) Destroy(made[size_t(i)]);
      engine.Frame(0.02);
      EXPECT_EQ(Order(*e), k.left);
      EXPECT_EQ(gone.size(), 0u);  // the copy still holds the destroyed ones
      copy.clear();
      EXPECT_EQ(gone.size(), k.destroyed.size());
      // Added after the removals: at the end, and the list still whole.
      e->AddComponent<Numbered>(9, &gone);
      EXPECT_EQ(Order(*e), k.left + "9");
      if (!k.left.empty()) EXPECT_EQ(e->GetComponent<Numbered>()->number, k.left[0] - '0');
      gone.clear();
    }
    // The entity's end lets the rest go front to back.
    std::string order;
    for (int n : gone) order += std::to_string(n);
    EXPECT_EQ(order, k.left + "9");
  }
}

}  // namespace
}  // namespace km
