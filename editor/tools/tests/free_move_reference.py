"""The free move tool's drag in the camera-facing plane, step by step, as the test expects it.

The camera at (X, -10, Z) looks along +y; the part starts at (0.4, 0.2, 0.5) in a model of size 2
(snap distance 0.2, reach 3). Run: python3 free_move_reference.py
"""
import math

pos = [0.4, 0.2, 0.5]
# press: origin (0,-10,0): e=0 -> no jump
snap=0.2; mx=3.0
for X,Z in [(0.15,0.5),(0.25,0.5),(-0.2,0.7),(4.0,0.5)]:
    O=[X,-10.0,Z]; D=[0,1.0,0]
    hx,hy=-O[0],-O[1]; l=math.hypot(hx,hy); e=abs(hx/l)
    s=-1.0 if ((O[0]<0)!=(O[1]<0)) else 1.0
    n=[2*e, s*(1-2*e),0] if e<0.5 else [1,0,0]
    den=sum(D[i]*n[i] for i in range(3))
    t=sum((pos[i]-O[i])*n[i] for i in range(3))/den
    P=[O[i]+D[i]*t for i in range(3)]
    flag=None
    if abs(P[0])>snap:
        flag=False
        a=sum((pos[i]-O[i])*D[i] for i in range(3))
        P=[O[i]+D[i]*a for i in range(3)]
    else:
        flag=True; P[0]=0.0
    L=math.sqrt(sum(c*c for c in P))
    if L>mx: P=[c*mx/L for c in P]
    pos=P
    print(X, ["%.7f"%c for c in P], flag)
