// The pools that hold entities, transforms and components: objects made in a row lie in a
// row, slots given back are used again, and blocks whose objects are all gone go back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object_pool.h"

namespace km {
namespace {

struct alignas(16) Line {
  char bytes[64];
};

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(ObjectPool, ObjectsMadeInARowLieInARowOnCacheLines) {
  ObjectPool pool(sizeof(Line), alignof(Line));
  std::vector<void*> made;
  for (int i = 0; i < 2000; ++i) made.push_back(pool.Allocate());
  // Within a block each object follows the last one exactly; a new block starts the next
  // run. With 64-byte objects, each fills one cache line.
  size_t breaks = 0;
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(Addr(made[i]) % 64, 0u) << i;
    if (i && Addr(made[i]) != Addr(made[i - 1]) + sizeof(Line)) ++breaks;
  }
  EXPECT_LT(breaks, pool.BlockCount());
  std::set<void*> distinct(made.begin(), made.end());
  EXPECT_EQ(distinct.size(), made.size());
  for (void* p : made) pool.Free(p);
}

// However the objects go, the pool ends holding none, with at most the one block new
// objects are placed in, and its slots are used again from the front.
TEST(ObjectPool, EveryOrderOfGivingBackEmptiesThePool) {
  enum class Order { AsMade, Reversed, OddsThenEvens, Shuffled };
  for (Order order : {Order::AsMade, Order::Reversed, Order::OddsThenEvens, Order::Shuffled}) {
    SCOPED_TRACE(int(order));
    ObjectPool pool(40, 8);
    std::vector<void*> made;
    for (int i = 0; i < 5000; ++i) {
      made.push_back(pool.Allocate());
      *static_cast<int*>(made.back()) = i;  // the slots are writable
    }
    EXPECT_EQ(pool.LiveObjects(), 5000u);
    std::vector<size_t> idx(made.size());
    std::iota(idx.begin(), idx.end(), size_t(0));
    if (order == Order::Reversed) std::reverse(idx.begin(), idx.end());
    if (order == Order::OddsThenEvens)
      std::stable_partition(idx.begin(), idx.end(), [](size_t i) { return i % 2 == 1; });
    if (order == Order::Shuffled)
      for (size_t i = 0; i < idx.size(); ++i) std::swap(idx[i], idx[(i * 7919) % idx.size()]);
    for (size_t k = 0; k < idx.size(); ++k) {
      pool.Free(made[idx[k]]);
      EXPECT_EQ(pool.LiveObjects(), idx.size() - k - 1);
    }
    EXPECT_LE(pool.BlockCount(), 1u);
    void* again = pool.Allocate();
    void* next = pool.Allocate();
    EXPECT_EQ(Addr(next), Addr(again) + 40);
    pool.Free(again);
    pool.Free(next);
  }
}

TEST(ObjectPool, AGapIsFilledBeforeTheRowGrows) {
  ObjectPool pool(24, 8);
  std::vector<void*> made;
  for (int i = 0; i < 300; ++i) made.push_back(pool.Allocate());
  const size_t blocks = pool.BlockCount();
  pool.Free(made[5]);
  pool.Free(made[200]);
  std::set<void*> reused{pool.Allocate(), pool.Allocate()};
  EXPECT_EQ(reused, (std::set<void*>{made[5], made[200]}));
  EXPECT_EQ(pool.BlockCount(), blocks);
  made[5] = made[200] = nullptr;
  for (void* p : reused) pool.Free(p);
  for (void* p : made)
    if (p) pool.Free(p);
  EXPECT_EQ(pool.LiveObjects(), 0u);
}

struct Spin : Component {
  float angle = 0;
  void OnUpdate() override { angle += 1; }
};

// What a frame walks of a scene made in one go lies in one piece: the transforms and the
// components of each type, each after the last.
TEST(ObjectPool, AScenesTransformsAndComponentsLieInOrder) {
#ifdef KM_OBJECT_POOL_OFF
  GTEST_SKIP() << "each object has its own allocation under the address sanitizer";
#endif
  Engine engine;
  // Gaps other tests of this process left in the pools are filled first.
  for (int i = 0; i < 3000; ++i) engine.CreateEntity("filler")->AddComponent<Spin>();
  std::vector<Entity*> made;
  std::vector<Spin*> spins;
  for (int i = 0; i < 500; ++i) {
    made.push_back(engine.CreateEntity("e"));
    spins.push_back(made.back()->AddComponent<Spin>());
  }
  size_t transformRuns = 1, spinRuns = 1;
  for (size_t i = 1; i < made.size(); ++i) {
    if (Addr(&made[i]->transform()) != Addr(&made[i - 1]->transform()) + sizeof(Transform))
      ++transformRuns;
    if (Addr(spins[i]) != Addr(spins[i - 1]) + sizeof(Spin)) ++spinRuns;
  }
  // A few blocks, each filled in order.
  EXPECT_LE(transformRuns, 8u);
  EXPECT_LE(spinRuns, 8u);
  engine.Frame(0.02);
  engine.Frame(0.02);
  for (Spin* s : spins) EXPECT_EQ(s->angle, 2.0f);
}

}  // namespace
}  // namespace km
