1
SnP1 Rsp0 Pau0 Pn21 Sen0(reverb) Sen0
pan=Pn21:0
wetlevel=Sen0(reverb):0,0.2
