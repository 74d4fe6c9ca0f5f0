1
Sub0 RM10 Sen0
reverbtime=RM10:0,2.5
reverbsize=RM10:1,30
