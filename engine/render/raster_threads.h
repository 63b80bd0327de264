#pragma once
// How many rasterizer threads a software GL driver (llvmpipe) is asked for.
//
// llvmpipe starts one rasterizer thread per core the process may run on. The game's main
// thread records the next frame while the last one is rasterized, and takes a core from them:
// on two cores the rasterizers sat idle for ~18 % of a ride frame. With twice as many
// threads as cores the ride frame was faster in most interleaved rounds (BM_DrawRideFrame,
// 2 cores: 4 threads 10 of 12 rounds faster, median +11 %; 8 threads slower; 4 cores: 8
// threads 4 of 4). Only measured up to four cores, so more cores keep the driver's choice.
namespace km {

// The thread count to ask for on `cores` cores; 0 leaves the driver's own.
int SoftwareRasterThreads(int cores);

// Sets LP_NUM_THREADS for the cores this process may run on, before the first GL context
// is made, unless the player set it already. Other drivers do not read it.
void ChooseSoftwareRasterThreads();

}  // namespace km
