#pragma once
// Checks shared by the channel model's fuzz targets: what a reader leaves must
// hold the model's invariants and survive being written and read again.

#include <cstdint>
#include <string>

#include "model/ChannelClass.h"
#include "model/ModelGlobals.h"
#include "model/PanVol_Class.h"

namespace mvr::fuzz {

inline void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Every readable event, walked in chain order, with its length and row.
inline void WalkChannel(const ChannelClass& cc) {
    std::int32_t steps = 0;
    for (std::int32_t s = cc.FirstEventI; s >= 0; s = cc.Get_NextEventI(s)) {
        Require(++steps <= cc.GetTotalEvents() + 1);
        double start;
        std::int32_t type, id;
        EventData data;
        Require(cc.ReadEvent(s, start, type, id, data) == s);
        (void)cc.GetEvent_Length(s);
        (void)cc.Get_Event_BaseNote(s);
    }
}

// Saves a channel as a project payload, reads it back and saves again: the two
// payloads must be the same bytes.
inline void RoundTripV2(ChannelClass& cc) {
    io::BinaryWriter first;
    Require(cc.SaveData_To_File_V2(first, 1));
    Require(cc.CheckList());
    ChannelClass again;
    io::BinaryReader r(first.Data());
    const LoadResult result = again.LoadData_From_File_V2(r, 1);
    Require(result.ok && result.repaired == 0);
    io::BinaryWriter second;
    Require(again.SaveData_To_File_V2(second, 1));
    Require(first.Data() == second.Data());
}

// Edits that must keep a loaded list usable.
inline void EditChannel(ChannelClass& cc) {
    const NoteData n{60, 100, 1.0};
    const std::int32_t slot = cc.AddNewEvent(EventType_Note, 3.0, &n);
    Require(slot >= 0);
    const std::int32_t id = cc.GetEvent_ID(slot);
    cc.Set_Event_Note(id, Const_NoValue, 5);
    cc.Set_Event_StartTime(id, 1.0, Const_NoValueD);
    cc.ReSort_StartTime();
    Require(cc.CheckList());
    if (cc.FirstEventI >= 0) cc.DeleteEvent(Const_NoValue, cc.FirstEventI);
    cc.Defrag_Data();
    Require(cc.CheckList());
    (void)cc.Get_ChannelLength_Beats();
}

inline void CheckCurve(PanVol_Class& pv) {
    Require(pv.CheckShape());
    for (double t : {-1.0, 0.0, 0.5, 3.0, 1e9}) {
        const std::int32_t v = pv.Play_GetValue_At_TimePos(t);
        Require(v >= 0 && v <= 127);
    }
    io::BinaryWriter w;
    Require(pv.SaveData_To_File_V2(w, 1));
    PanVol_Class again;
    io::BinaryReader r(w.Data());
    const LoadResult result = again.LoadData_From_File_V2(r, 1);
    Require(result.ok && result.repaired == 0);
    pv.Add_Point(2.0, 50);
    pv.SongLength_Changed(4.0);
    Require(pv.CheckShape());
}

}  // namespace mvr::fuzz
